#!/usr/bin/env bash
# Runs two builds of hitaki-cli over the same inputs and compares every byte of both listing files
# (and the exit status): a change that must leave the listing as it was is held to it here.
#
# Usage: scripts/compare_listings.sh OLD_BUILD NEW_BUILD
#   OLD_BUILD, NEW_BUILD: build folders holding bin/ or cli/hitaki-cli (NEW_BUILD also bench/hitaki_bench_inputs)
#
# The inputs: the seeded benchmark images (every size in INHX8M, INHX16 and PICEE, and the enhanced
# 32K image), the example program, and the round-trip programs of tests/roundtrip assembled by gpasm
# in INHX8M and INHX16; each in both encodings, with and without --exact-words, the configuration
# word from the file and from the options. Where a build takes --threads, it runs with one thread
# and with two, each compared with the other build's listing. Prints one line per difference and a
# summary; exits 1 when anything differs.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(cd "${1:?OLD_BUILD}" && pwd)"
new="$(cd "${2:?NEW_BUILD}" && pwd)"
# hitaki-cli of a build folder: bin/ from the tree that builds both programs there, else cli/.
cli_of() { if [ -x "$1/bin/hitaki-cli" ]; then echo "$1/bin/hitaki-cli"; else echo "$1/cli/hitaki-cli"; fi; }
old_cli="$(cli_of "$old")"
new_cli="$(cli_of "$new")"
for c in "$old_cli" "$new_cli"; do
  [ -x "$c" ] || { echo "compare_listings.sh: $c is missing" >&2; exit 2; }
done
inputs_tool="$new/bench/hitaki_bench_inputs"
[ -x "$inputs_tool" ] || inputs_tool="$old/bench/hitaki_bench_inputs"
[ -x "$inputs_tool" ] || { echo "compare_listings.sh: hitaki_bench_inputs is missing" >&2; exit 2; }
command -v gpasm >/dev/null || { echo "compare_listings.sh: gpasm is missing (Debian package gputils)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/hitaki-listings-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
"$inputs_tool" "$work/in" >/dev/null

# One register file for every run of both builds: the built-in names, the enhanced image's device,
# and the devices of the round-trip programs imported from gputils' headers.
registers="$work/in/registers.inc"
for asm in "$root"/tests/roundtrip/*.asm; do
  chip="$(sed -n 's/^[[:space:]]*LIST[[:space:]]*P=\([0-9A-Za-z]*\).*/\1/p' "$asm" | head -1)"
  header="/usr/share/gputils/header/p$(echo "$chip" | tr 'A-Z' 'a-z').inc"
  [ -f "$header" ] && "$new_cli" --import-registers "$header" --register-file "$registers" >/dev/null 2>&1 || true
done

# The round-trip programs and the example, each in both HEX layouts gpasm writes.
declare -A device
for asm in "$root"/tests/roundtrip/*.asm "$root"/examples/example.asm; do
  name="$(basename "$asm" .asm)"
  chip="$(sed -n 's/^[[:space:]]*LIST[[:space:]]*P=\([0-9A-Za-z]*\).*/\1/p' "$asm" | head -1)"
  for layout in inhx8m inhx16; do
    (cd "$work" && gpasm -q -a "$layout" -o "in/$name.$layout.hex" "$asm" >/dev/null 2>&1) || continue
    device["$name.$layout"]="PIC$chip"
  done
done

threads_of() { "$1" --help | grep -q -- '--threads' && echo "1 2" || echo "-"; }
old_threads="$(threads_of "$old_cli")"
new_threads="$(threads_of "$new_cli")"

runs=0
differ=0
# run CLI THREADS OUT ARGS...: one run into OUT, its status in OUT/status.
run() {
  local cli="$1" threads="$2" out="$3"
  shift 3
  mkdir -p "$out"
  local t=()
  [ "$threads" = "-" ] || t=(--threads "$threads")
  local status=0
  "$cli" "${t[@]}" --output-dir "$out" --register-file "$registers" "$@" >"$out/stdout" 2>"$out/stderr" || status=$?
  echo "$status" >"$out/status"
}

for input in "$work"/in/*.hex; do
  base="$(basename "$input" .hex)"
  layout="${base##*.}"
  dev="${device[$base]:-PIC16F84}"
  [ "$base" = enhanced32k.inhx32 ] && dev=PIC16F1939
  case "$layout" in
    inhx16) fmt=(--format inhx16) ;;
    picee) fmt=(--picee) ;;
    *) fmt=(--format inhx8m) ;;
  esac
  for encoding in cp932 utf-8; do
    for variant in plain exact window; do
      case "$variant" in
        plain) extra=(--config file --osc LP) ;;
        exact) extra=(--config file --osc LP --exact-words) ;;
        window) extra=(--config window --osc HS --code-protect --wdt --subtitle "比較" --include X.INC) ;;
      esac
      args=(--device "$dev" "${fmt[@]}" --encoding "$encoding" "${extra[@]}" "$input")
      case_dir="$work/out/$base.$encoding.$variant"
      for ot in $old_threads; do
        run "$old_cli" "$ot" "$case_dir/old.$ot" "${args[@]}"
      done
      ref="$case_dir/old.${old_threads%% *}"
      for nt in $new_threads; do
        run "$new_cli" "$nt" "$case_dir/new.$nt" "${args[@]}"
        runs=$((runs + 1))
        for f in status Disassembler.asm Disassembler.opa; do
          if [ -e "$ref/$f" ] || [ -e "$case_dir/new.$nt/$f" ]; then
            if ! cmp -s "$ref/$f" "$case_dir/new.$nt/$f"; then
              echo "DIFFERS: $base $encoding $variant threads=$nt $f"
              differ=$((differ + 1))
            fi
          fi
        done
      done
    done
  done
done

inputs="$(ls "$work"/in/*.hex | wc -l)"
completed="$(cat "$work"/out/*/new.*/status | grep -c '^0$' || true)"
bytes="$(cat "$work"/out/*/new.*/Disassembler.* 2>/dev/null | wc -c)"
echo "compare_listings.sh: $inputs inputs, $runs runs of the new build ($completed completed; threads: $new_threads; old: $old_threads), $bytes listing bytes compared; $differ differences"
[ "$differ" -eq 0 ]
