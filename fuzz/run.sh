#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time on a copy of its
# seed corpus, so the committed corpus stays as it is.
#
#   fuzz/run.sh [seconds]       default 60 seconds per target
#
# The readers of vexlo-table's station files, dates and --hourly values are
# small beside the others and get half of that, so that the whole run stays
# short (with 30 seconds: 4 x 30 + 4 x 15 seconds).
#
# VEXLO_FUZZ_BUILD_DIR chooses the build directory (default build-fuzz under
# the repository). Exits non-zero when a target finds a crash, an invariant
# failure, a timeout or a leak; the work directory with the reproducing
# input is then kept, otherwise it is removed.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLO_FUZZ_BUILD_DIR:-$repo/build-fuzz}"
targets=(fuzz_latitude_reader fuzz_options fuzz_fixed_point fuzz_table_options
  fuzz_csv_reader fuzz_stations fuzz_calendar_text fuzz_period_text)
half=$(((seconds + 1) / 2))
declare -A time=(
  [fuzz_csv_reader]=$half [fuzz_stations]=$half [fuzz_calendar_text]=$half [fuzz_period_text]=$half
)

CC="${CC:-clang}" CXX="${CXX:-clang++}" cmake -S "$repo" -B "$build" \
  -DVEXLO_FUZZ=ON -DVEXLO_TESTS=OFF -DVEXLO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/vexlo-fuzz.XXXXXX")"
echo "work directory: $work"

# The reader is given lines of up to 1 MiB, far longer than its
# 4095-character pieces.
declare -A extra=(
  [fuzz_latitude_reader]="-max_len=1048576 -dict=$repo/fuzz/latitude.dict"
  [fuzz_options]="-max_len=256 -dict=$repo/fuzz/options.dict"
  [fuzz_fixed_point]="-max_len=6"
  [fuzz_table_options]="-max_len=512 -dict=$repo/fuzz/table_options.dict"
  [fuzz_csv_reader]="-max_len=4096 -dict=$repo/fuzz/csv.dict"
  [fuzz_stations]="-max_len=4096 -dict=$repo/fuzz/csv.dict"
  [fuzz_calendar_text]="-max_len=64 -dict=$repo/fuzz/calendar.dict"
  [fuzz_period_text]="-max_len=64 -dict=$repo/fuzz/period.dict"
)

failed=0
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  mkdir -p "$corpus"
  cp "$repo/fuzz/corpus/$target/"* "$corpus/"
  log="$work/$target/fuzz.log"
  status=0
  limit="${time[$target]:-$seconds}"
  # shellcheck disable=SC2086 # the extra options are separate words
  "$build/fuzz/$target" -max_total_time="$limit" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/$target/" ${extra[$target]} "$corpus" >"$log" 2>&1 || status=$?
  executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$status" -eq 0 ]; then
    echo "$target: ok, ${executed:-?} executions in ${limit} s"
  else
    failed=1
    echo "$target: FAILED (exit $status) after ${executed:-?} executions; log: $log" >&2
    grep -E "^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" "$log" | head -n 10 >&2 || true
  fi
done
if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
fi
exit "$failed"
