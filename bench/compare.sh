#!/usr/bin/env bash
# Times the whole hitaki-cli process against gputils' gpdasm on the seeded inputs, and against the
# floor: writing the same two listing files' bytes with one write each. Prints a Markdown table of
# medians (wall time), ratios and peak memory.
#
# Usage: bench/compare.sh [BUILD_DIR [BEFORE_BUILD_DIR]]
#        (default: build/; RUNS=51 runs per input by default; SIZES="largest" times only the inputs
#        named, of tiny 1k 8k largest enhanced32k). With BEFORE_BUILD_DIR, that build's hitaki-cli
#        takes its turns in the same runs, and a second table sets the two side by side.
#
# The commands of one input take turns run by run, each run starting with the next command, so
# that a busy machine slows them all alike; the medians then hold up against the noise. gpdasm
# takes INHX8M only (it crashes on the INHX16 and PICEE layouts), so those rows time hitaki-cli
# alone. Peak memory is the "Maximum resident set size" of /usr/bin/time -v, the median of 5 runs.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${RUNS:-51}"
# hitaki-cli of a build folder: bin/ from the tree that builds both programs there, else cli/.
cli_of() { if [ -x "$1/bin/hitaki-cli" ]; then echo "$1/bin/hitaki-cli"; else echo "$1/cli/hitaki-cli"; fi; }
cli="$(cli_of "$build")"
before_cli=""
if [ -n "${2:-}" ]; then
  before_cli="$(cli_of "$(cd "$2" && pwd)")"
  [ -x "$before_cli" ] || { echo "compare.sh: $before_cli is missing" >&2; exit 2; }
fi
inputs_tool="$build/bench/hitaki_bench_inputs"
timer="$build/bench/hitaki_bench_timer"
gpdasm="$(command -v gpdasm || true)"

for tool in "$cli" "$inputs_tool" "$timer"; do
  [ -x "$tool" ] || { echo "compare.sh: $tool is missing; build first (cmake --build $build)" >&2; exit 2; }
done
[ -n "$gpdasm" ] || { echo "compare.sh: gpdasm is missing (Debian package gputils)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "compare.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/hitaki-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
"$inputs_tool" "$work/in" >"$work/words.tsv"

# Median of the numbers on stdin.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Peak resident set in KB of one command, the median of 5 runs; stdout goes to $1.
peak_kb() {
  local out="$1"
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$@" 2>&1 >"$out" | awk -F': ' '/Maximum resident set size/ { print $2 }'
  done | median
}

# One tab-separated plan line: LABEL, STDOUT, then the program and its arguments.
spec_line() {
  local IFS=$'\t'
  echo "$*"
}

# hitaki-cli gets every choice as a flag, so neither the settings file nor the configuration
# question can change a run.
common=(--osc LP --config file)

results="$work/results.tsv"  # input, layout, words, label, median ms, peak KB
for size in ${SIZES:-tiny 1k 8k largest enhanced32k}; do
  words="$(awk -v s="$size" '$1 == s { print $2 }' "$work/words.tsv")"
  # The enhanced image comes as INHX32 (INHX8M with address records), for a device of the enhanced
  # core, whose register section the inputs' registers.inc holds.
  layouts=(inhx8m inhx16 picee)
  device=(--device PIC16F84)
  chip=p16f84
  if [ "$size" = enhanced32k ]; then
    layouts=(inhx32)
    device=(--device PIC16F1939 --register-file "$work/in/registers.inc")
    chip=p16f1939
  fi
  for layout in "${layouts[@]}"; do
    input="$work/in/$size.$layout.hex"
    out="$work/out/$size.$layout"
    floor="$work/floor/$size.$layout"
    mkdir -p "$out" "$floor"
    case "$layout" in
      inhx8m | inhx32) flags=(--format inhx8m) ;;
      inhx16) flags=(--format inhx16) ;;
      picee) flags=(--picee) ;;
    esac
    ours=("$cli" "${device[@]}" "${common[@]}" "${flags[@]}" --output-dir "$out" "$input")
    # The first run writes the listing that the floor writes again; it is checked, then timed.
    "${ours[@]}" >/dev/null
    theirs=()
    if [ -n "$before_cli" ]; then
      mkdir -p "$out/before"
      theirs=("$before_cli" "${device[@]}" "${common[@]}" "${flags[@]}" --output-dir "$out/before" "$input")
      "${theirs[@]}" >/dev/null
    fi
    plan="$work/plan.$size.$layout"
    {
      spec_line hitaki - "${ours[@]}"
      [ -n "$before_cli" ] && spec_line before - "${theirs[@]}"
      if [ "$layout" = inhx8m ] || [ "$layout" = inhx32 ]; then
        spec_line gpdasm "$out/gpdasm.dis" "$gpdasm" "-$chip" "$input"
        spec_line gpdasm-nos "$out/gpdasm-nos.dis" "$gpdasm" -nos "-$chip" "$input"
      fi
      spec_line floor @floor "$floor" "$out/Disassembler.opa" "$out/Disassembler.asm"
    } >"$plan"
    "$timer" "$runs" "$plan" >"$work/times.$size.$layout.tsv"
    for label in hitaki before gpdasm gpdasm-nos floor; do
      ms="$(awk -v l="$label" '$1 == l { print $3 / 1e6 }' "$work/times.$size.$layout.tsv" | median)"
      [ "$ms" = "-" ] && continue
      kb="-"
      case "$label" in
        hitaki) kb="$(peak_kb /dev/null "${ours[@]}")" ;;
        before) kb="$(peak_kb /dev/null "${theirs[@]}")" ;;
        gpdasm) kb="$(peak_kb "$out/gpdasm.dis" "$gpdasm" "-$chip" "$input")" ;;
        gpdasm-nos) kb="$(peak_kb "$out/gpdasm-nos.dis" "$gpdasm" -nos "-$chip" "$input")" ;;
      esac
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$layout" "$words" "$label" "$ms" "$kb" >>"$results"
    done
    bytes="$(($(stat -c %s "$out/Disassembler.opa") + $(stat -c %s "$out/Disassembler.asm")))"
    printf '%s\t%s\t%s\tbytes\t%s\t-\n' "$size" "$layout" "$words" "$bytes" >>"$results"
  done
done

echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Runs per input: $runs; wall-time medians in ms; peak memory in KB"
echo
echo "| input | words | listing bytes | hitaki-cli | gpdasm | gpdasm -nos | hitaki / gpdasm | hitaki / gpdasm -nos | floor | hitaki / floor | peak hitaki | peak gpdasm | peak gpdasm -nos | peak hitaki / gpdasm |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
awk -F'\t' '
  { key = $1 "." $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key; words[key] = $3 }
    ms[key, $4] = $5; kb[key, $4] = $6 }
  function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.2f", a / b) }
  function show(v, f) { return v == "" ? "-" : sprintf(f, v) }
  END {
    for (i = 1; i <= n; i++) {
      k = order[i]
      g = ms[k, "gpdasm"]; gn = ms[k, "gpdasm-nos"]; gk = kb[k, "gpdasm"]; gnk = kb[k, "gpdasm-nos"]
      smaller = (gk != "" && gnk != "" && gnk < gk) ? gnk : gk
      printf "| %s | %d | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", k, words[k],
        ms[k, "bytes"], show(ms[k, "hitaki"], "%.2f"), show(g, "%.2f"), show(gn, "%.2f"),
        ratio(ms[k, "hitaki"], g), ratio(ms[k, "hitaki"], gn), show(ms[k, "floor"], "%.2f"),
        ratio(ms[k, "hitaki"], ms[k, "floor"]), show(kb[k, "hitaki"], "%d"), show(gk, "%d"),
        show(gnk, "%d"), ratio(kb[k, "hitaki"], smaller)
    }
  }' "$results"

echo
echo "Cost per word (hitaki-cli): the whole run, and above the tiny run's time (process start and"
echo "the fixed part of a run), in ns per word"
echo
echo "| input | words | hitaki-cli ms | ns per word | ns per word above tiny |"
echo "|---|---:|---:|---:|---:|"
awk -F'\t' '
  $4 == "hitaki" { key = $1 "." $2; order[++n] = key; words[key] = $3; t[key] = $5; if ($1 == "tiny") tiny[$2] = $5; layout[key] = $2 }
  END {
    for (i = 1; i <= n; i++) {
      k = order[i]; base = (layout[k] in tiny) ? tiny[layout[k]] : tiny["inhx8m"]
      above = (words[k] > 8) ? sprintf("%.0f", (t[k] - base) * 1e6 / (words[k] - 8)) : "-"
      printf "| %s | %d | %.2f | %.0f | %s |\n", k, words[k], t[k], t[k] * 1e6 / words[k], above
    }
  }' "$results"

[ -n "$before_cli" ] || exit 0
echo
echo "Before and after, measured in the same runs (before: $before_cli)"
echo
echo "| input | before ms | after ms | after / before | before / gpdasm -nos | after / gpdasm -nos | before / floor | after / floor | peak before | peak after |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
awk -F'\t' '
  { key = $1 "." $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    ms[key, $4] = $5; kb[key, $4] = $6 }
  function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.2f", a / b) }
  END {
    for (i = 1; i <= n; i++) {
      k = order[i]; b = ms[k, "before"]; a = ms[k, "hitaki"]; gn = ms[k, "gpdasm-nos"]; f = ms[k, "floor"]
      printf "| %s | %.2f | %.2f | %s | %s | %s | %s | %s | %s | %s |\n", k, b, a, ratio(a, b), ratio(b, gn),
        ratio(a, gn), ratio(b, f), ratio(a, f), kb[k, "before"], kb[k, "hitaki"]
    }
  }' "$results"

