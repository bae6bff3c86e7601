#!/usr/bin/env bash
# Builds everything and runs every test. Arguments go to CMake for both builds
# (.ci/run passes -DHITAKI_WARNINGS_AS_ERRORS=ON).
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
build_preset default "${HITAKI_TEST_OPTIONS[@]}" "$@"
cd "$HITAKI_ROOT"
ctest --preset default

# The same tests again, the asan preset: Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of its own. That build also makes the fuzz targets, which
# replay their seed corpus and regression inputs once each (no new inputs: the same outcome on
# every run).
build_preset asan "${HITAKI_ASAN_OPTIONS[@]}" "$@"
ctest --preset asan
"$HITAKI_ROOT/fuzz/replay.sh" "$(preset_folder asan)"
