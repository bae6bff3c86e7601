#!/usr/bin/env bash
# The longest functions of the given source files or folders, by Universal Ctags' start and end
# lines: "LINES NAME FILE:LINE", longest first. Usage: scripts/function_lengths.sh [TOP] PATH...
set -euo pipefail
top=15
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then top="$1"; shift; fi
files=()
for p in "${@:-engine}"; do
  if [ -d "$p" ]; then files+=("$p"/*.cpp "$p"/*.h); else files+=("$p"); fi
done
ctags -x --c++-kinds=f --fields=+ne --_xformat='%{line} %{end} %N %F' "${files[@]}" |
  awk '$2 != "-" { print $2 - $1 + 1, $3, $4 ":" $1 }' | sort -rn | head -n "$top"
