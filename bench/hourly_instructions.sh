#!/bin/sh
# Instructions per row of vexlo-table with --jobs=1, days against the periods
# of --hourly, counted by callgrind: each figure is the difference of a big
# run and a small one over the difference of their rows, so the start-up
# cancels out. Usage: bench/hourly_instructions.sh [build/src/vexlo-table]
set -eu
table=${1:-build/src/vexlo-table}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions ROWS-VARIABLE ARGS...: sets $instructions and $rows.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$table" --jobs=1 "$@" \
    >"$work/rows" 2>"$work/log"
  instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
  rows=$(($(wc -l <"$work/rows") - 1))
}

per_row() {  # BIG-ARGS -- SMALL-ARGS
  big=""; small=""; seen=0
  for a in "$@"; do
    if [ "$a" = "--" ]; then seen=1; continue; fi
    if [ $seen = 0 ]; then big="$big $a"; else small="$small $a"; fi
  done
  # shellcheck disable=SC2086
  count $big; i1=$instructions; r1=$rows
  # shellcheck disable=SC2086
  count $small; i0=$instructions; r0=$rows
  echo $(((i1 - i0) / (r1 - r0)))
}

daily=$(per_row --year=2024 --grid=0:60:1 -- --year=2024 0)
hourly=$(per_row --hourly --year=2024 --longitude=10 --grid=0:60:10 -- \
  --hourly --dates=2024-01-01:2024-01-01 --longitude=10 0)
echo "instructions per row: daily $daily, hourly $hourly"
awk -v d="$daily" -v h="$hourly" 'BEGIN { printf "hourly / daily: %.2f\n", h / d }'
