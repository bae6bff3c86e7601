#!/usr/bin/env bash
# ./run.sh [FILE]   disassembles FILE (or the example image) with hitaki-cli
# ./run.sh --gui    starts the desktop program
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_missing_packages

# Only what the job needs: the desktop program, or the command (and the example image when no
# file is given). ./test.sh builds the rest in the same folder.
if [ "${1:-}" = "--gui" ]; then
  shift
  build_preset default -- hitaki
  exec "$HITAKI_ROOT/build/shell/gui/hitaki" "$@"
fi

if [ $# -eq 0 ]; then
  build_preset default -- hitaki-cli example_images
  input="$HITAKI_ROOT/build/examples/example.hex"
  outdir="$HITAKI_ROOT/build/examples/"
else
  build_preset default -- hitaki-cli
  input="$1"
  shift
  outdir="$(dirname "$input")/"
fi
status=0
"$HITAKI_ROOT/build/cli/hitaki-cli" "$@" "$input" || status=$?
if [ $status -eq 0 ] || [ $status -eq 1 ]; then
  echo "Listing files: ${outdir}Disassembler.asm and ${outdir}Disassembler.opa"
  echo "First lines of Disassembler.asm (shown in UTF-8):"
  head -n 30 "${outdir}Disassembler.asm" | iconv -f CP932 -t UTF-8 | tr -d '\r'
fi
exit $status
