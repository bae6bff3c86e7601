#!/usr/bin/env bash
# ./run.sh [OPTIONS] [FILE]   disassembles FILE (or the example image) with hitaki-cli
# ./run.sh --gui    starts the desktop program
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages
build_hitaki "$HITAKI_ROOT/build"

if [ "${1:-}" = "--gui" ]; then
  shift
  exec "$HITAKI_ROOT/build/shell/gui/hitaki" "$@"
fi

exec "$HITAKI_ROOT/scripts/run_cli.sh" "$HITAKI_ROOT/build/cli/hitaki-cli" \
  "$HITAKI_ROOT/build/examples/example.hex" "$@"
