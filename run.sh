#!/usr/bin/env bash
# ./run.sh [OPTIONS] [FILE]   disassembles FILE (or the example image) with hitaki-cli
# ./run.sh --gui    starts the desktop program
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"

# Only what the job needs, installed and built: the desktop program, or the command (and the
# example image when no file is given). ./test.sh installs and builds the rest in the same folder.
if [ "${1:-}" = "--gui" ]; then
  shift
  install_missing_packages "${HITAKI_RUN_PACKAGES[@]}" "${HITAKI_GUI_PACKAGES[@]}"
  build_preset default "${HITAKI_GUI_OPTIONS[@]}" -- "${HITAKI_GUI_TARGETS[@]}"
  exec "$HITAKI_ROOT/build/bin/hitaki" "$@"
fi

install_missing_packages "${HITAKI_RUN_PACKAGES[@]}"
build_preset default -- "${HITAKI_RUN_TARGETS[@]}"
exec "$HITAKI_ROOT/scripts/run_cli.sh" "$HITAKI_ROOT/build/bin/hitaki-cli" \
  "$HITAKI_ROOT/build/examples/example.hex" "$@"
