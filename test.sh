#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
build_hitaki "$HITAKI_ROOT/build"
cd "$HITAKI_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel 2
