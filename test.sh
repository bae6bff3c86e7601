#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
build_hitaki "$HITAKI_ROOT/build"
cd "$HITAKI_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel 2

# The same tests again, built with Clang under AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of their own. That build also makes the fuzz targets, which replay their seed corpus and
# regression inputs once each (no new inputs: the same outcome on every run).
build_hitaki "$HITAKI_ROOT/build-asan" -DCMAKE_CXX_COMPILER=clang++ -DHITAKI_BUILD_BENCH=OFF \
  -DHITAKI_BUILD_GUI=ON \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cd "$HITAKI_ROOT/build-asan"
UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel 2
"$HITAKI_ROOT/fuzz/replay.sh" "$HITAKI_ROOT/build-asan"
