#!/usr/bin/env bash
# Builds every fuzz target with coverage instrumentation (the fuzz preset, into build-fuzz/) and
# runs each for SECONDS (default 300), two at a time. New inputs go to build-fuzz/corpus/NAME, crashes and hangs to
# build-fuzz/artifacts/NAME/; the figures of each run are printed at the end and kept in
# build-fuzz/logs/NAME.log. A crash found belongs in fuzz/regressions/NAME with a test beside it.
set -euo pipefail
seconds="${1:-300}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$root/scripts/setup.sh"
build="$(preset_folder fuzz)"
source "$here/targets.sh"
install_missing_packages

build_preset fuzz

run_target() {
  local name="$1"
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name" "$build/logs"
  local seeds=("$here/corpus/$name")
  [ -d "$here/regressions/$name" ] && seeds+=("$here/regressions/$name")
  # 128 KB reaches what short inputs never do: a body of 16,384 words and more, the input's line
  # limit, a listing past the file size limit of the CLI target. Such an input takes longer.
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" \
    "$build/corpus/$name" "${seeds[@]}" >"$build/logs/$name.log" 2>&1 || true
}

set -- "${HITAKI_FUZZ_TARGETS[@]}"
while [ $# -gt 0 ]; do
  run_target "$1" &
  if [ $# -gt 1 ]; then run_target "$2" & fi
  wait
  shift $(( $# > 1 ? 2 : 1 ))
done

status=0
for name in "${HITAKI_FUZZ_TARGETS[@]}"; do
  log="$build/logs/$name.log"
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  time="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")"
  echo "$name: ${runs:-?} executions in ${time:-?} s; $last"
  if ls "$build/artifacts/$name"/* >/dev/null 2>&1; then
    echo "  FOUND: $(ls "$build/artifacts/$name")"
    status=1
  fi
done
exit "$status"
