#!/usr/bin/env bash
# scripts/run_cli.sh HITAKI_CLI EXAMPLE_HEX [options] [FILE]
# One run of hitaki-cli as ./run.sh makes it: the options (before or after FILE) go to hitaki-cli
# as they are; without FILE the example image is disassembled. Afterwards it says where the two
# listing files went (the --output-dir given, else FILE's folder) and shows the first lines of
# Disassembler.asm in UTF-8, converted from code page 932 unless --encoding utf-8 was given.
set -euo pipefail
cli="$1"
example="$2"
shift 2

# The options of hitaki-cli that take a value in the next argument.
valued=" --device --format --osc --subtitle --include --config --output-dir --register-file --encoding --import-registers "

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

status=0
"$cli" "${args[@]}" || status=$?
if [ $listing -eq 1 ] && { [ $status -eq 0 ] || [ $status -eq 1 ]; }; then
  echo "Listing files: ${outdir}Disassembler.asm and ${outdir}Disassembler.opa"
  echo "First lines of Disassembler.asm (shown in UTF-8):"
  if [ "$encoding" = "utf-8" ]; then
    head -n 30 "${outdir}Disassembler.asm" | tr -d '\r'
  else
    head -n 30 "${outdir}Disassembler.asm" | iconv -f CP932 -t UTF-8 | tr -d '\r'
  fi
fi
exit $status
