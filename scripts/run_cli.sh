#!/usr/bin/env bash
# scripts/run_cli.sh HITAKI_CLI EXAMPLE_HEX [options] [FILE]
# One run of hitaki-cli as ./run.sh makes it: the options (before or after FILE) go to hitaki-cli
# as they are; without FILE the example image is disassembled. Afterwards it says where the two
# listing files went (the --output-dir given, else FILE's folder) and shows the first lines of
# Disassembler.asm in UTF-8, converted from code page 932 unless --encoding utf-8 was given. When
# the run stops (status 1), it says so and what the listing files hold now. Its status is the run's.
set -euo pipefail
cli="$1"
example="$2"
shift 2

# The options of hitaki-cli that take a value in the next argument, from its own option table as
# --help shows it ("  --device NAME ...").
valued=" $("$cli" --help | sed -n 's/^  \(-., \)\{0,1\}\(--[a-z-]*\) [A-Za-z|].*/\2/p' | tr '\n' ' ') "

args=()
input=""
outdir=""
encoding="cp932"
listing=1  # --help, --version and --import-registers write no listing
while [ $# -gt 0 ]; do
  arg="$1"
  shift
  name=""
  value=""
  case "$arg" in
    --)
      args+=("$arg" "$@")
      [ $# -gt 0 ] && input="${!#}"
      break
      ;;
    --*=*)
      name="${arg%%=*}"
      value="${arg#*=}"
      args+=("$arg")
      ;;
    -*)
      name="$arg"
      args+=("$arg")
      if [[ "$valued" == *" $arg "* ]] && [ $# -gt 0 ]; then
        value="$1"
        args+=("$1")
        shift
      fi
      ;;
    *)
      input="$arg"
      args+=("$arg")
      ;;
  esac
  case "$name" in
    --output-dir) outdir="$value" ;;
    --encoding) encoding="$value" ;;
    --help | -h | --version | --import-registers) listing=0 ;;
  esac
done

if [ -z "$input" ] && [ $listing -eq 1 ]; then
  input="$example"
  args+=("$input")
fi
if [ -z "$outdir" ]; then
  outdir="$(dirname -- "${input:-.}")"
fi
outdir="${outdir%/}/"

# Disassembler.asm's first lines in UTF-8: show_listing PATH COUNT
show_listing() {
  if [ "$encoding" = "utf-8" ]; then
    head -n "$2" "$1" | tr -d '\r'
  else
    head -n "$2" "$1" | iconv -f CP932 -t UTF-8 | tr -d '\r'
  fi
}

status=0
"$cli" "${args[@]}" || status=$?
asm="${outdir}Disassembler.asm"
opa="${outdir}Disassembler.opa"
if [ $listing -eq 1 ] && [ $status -eq 0 ]; then
  echo "Listing files: $asm and $opa"
  echo "First lines of Disassembler.asm (shown in UTF-8):"
  show_listing "$asm" 30
elif [ $listing -eq 1 ] && [ $status -eq 1 ]; then
  # A run that stops leaves both files as they stood: empty when it stopped before the header
  # (no section for the device), else the lines written before the stop, without a body or END.
  echo "The run stopped (exit status 1; the reason is above). The listing files are as it left them:"
  lines=0
  [ -f "$asm" ] && lines="$(wc -l < "$asm")"
  if [ "$lines" -eq 0 ]; then
    echo "  $asm and $opa are empty: the run stopped before their header."
  else
    echo "  $asm and $opa hold the $lines lines written before the stop: the header (and any __CONFIG line met), no instructions, no END."
    echo "Disassembler.asm as the run left it (shown in UTF-8):"
    show_listing "$asm" "$lines"
  fi
fi
exit $status
