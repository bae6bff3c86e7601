#!/usr/bin/env bash
# Replays every fuzz target of BUILD_DIR over its seed corpus and its regression inputs, once each
# (-runs=0): no new inputs, so the outcome is the same on every run.
set -euo pipefail
build="${1:?usage: fuzz/replay.sh BUILD_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/targets.sh"
for name in "${HITAKI_FUZZ_TARGETS[@]}"; do
  inputs=("$here/corpus/$name")
  [ -d "$here/regressions/$name" ] && inputs+=("$here/regressions/$name")
  if ! "$build/fuzz/fuzz_$name" -runs=0 "${inputs[@]}" >"$build/fuzz/replay_$name.log" 2>&1; then
    cat "$build/fuzz/replay_$name.log"
    echo "fuzz replay failed: $name" >&2
    exit 1
  fi
  echo "fuzz replay $name: $(find "${inputs[@]}" -type f | wc -l) inputs, no failure"
done
