#!/usr/bin/env bash
# The four throughput figures in one run, each beside what it is measured
# against:
#   1. vexlo-table --jobs=8 (JOBS) --grid=-90:90:0.01 into a new file against cat
#      of the same bytes into a new file (median of interleaved runs);
#   2. instructions per row of vexlo-table --jobs=1 --grid=0:0.99:0.01
#      (callgrind, empty environment);
#   3. vexlo.grid(latitudes, jobs=1) on the 18,001 latitudes against the
#      numpy broadcast form of the same quantities (bench/python_grid.py);
#   4. vexlo.year(latitude) calls a second against a numpy one-latitude year.
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
Usage: bench/throughput.sh [--no-build]

Builds the release vexlo-table and the Python module in build-bench/
(-DVEXLO_PYTHON=ON), then prints the four figures and whether each holds:
  file     the grid into a new file at most 1.5 times cat's time
  rows     at most 900 instructions per row with --jobs=1
  grid     vexlo.grid(jobs=1) at least 2 times faster than numpy
  year     vexlo.year at least 12 times the calls a second of numpy
RUNS (default 5) interleaved runs are timed for the file figure, with
JOBS (default 8) jobs, PY_RUNS (default 7) for the Python ones. Exits 1
when a figure does not hold.

  --no-build   use BUILD=dir (holding src/vexlo-table and python/) as it is

Needs valgrind, and numpy and pybind11 for Debian's /usr/bin/python3
(apt-get install valgrind python3-dev python3-pybind11 pybind11-dev python3-numpy).
The grid file (617 MB) goes to TMPDIR; run it on an idle machine.
EOF_USAGE
}

die_status=2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
read_arguments "$@"
runs=${RUNS:-5}
py_runs=${PY_RUNS:-7}
jobs=${JOBS:-8}
[[ $runs =~ ^[1-9][0-9]*$ && $py_runs =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]] ||
  die "RUNS, PY_RUNS and JOBS must be positive counts"
python=/usr/bin/python3
[[ -x $python ]] || die "no $python"
valgrind=$(command -v valgrind) || die "valgrind is needed (apt-get install valgrind)"

if $build; then
  dir=$repo/build-bench
  cmake -S "$repo" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVEXLO_TESTS=OFF -DVEXLO_PYTHON=ON \
    -DPython3_EXECUTABLE="$python" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target vexlo-table vexlo_python >/dev/null
else
  dir=${BUILD:-}
  [[ -n $dir ]] || die "--no-build needs BUILD=path/to/build"
fi
table=$dir/src/vexlo-table
[[ -x $table ]] || die "no program at $table"
[[ -d $dir/python/vexlo ]] || die "no Python package in $dir/python (configure with -DVEXLO_PYTHON=ON)"

make_work vexlo-throughput


# a / b with two decimals, without the x of common.sh's ratio.
quotient() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
holds() { awk -v v="$1" -v op="$2" -v bar="$3" 'BEGIN { exit !(op == "<=" ? v <= bar : v >= bar) }'; }

status=0
verdict() {  # verdict VALUE OP BAR: the word for it; the exit status remembers a failure
  if holds "$1" "$2" "$3"; then echo "holds"; else echo "FAILS"; fi
}

# 1. The grid into a new file, and cat of the same bytes into a new file.
"$table" --grid=-90:90:0.01 >"$work/reference.csv"
: >"$work/times.table"
: >"$work/times.cat"
for ((i = 0; i < runs; i++)); do
  rm -f "$work/out.csv"
  start=$(now_us)
  "$table" --jobs="$jobs" --grid=-90:90:0.01 >"$work/out.csv"
  end=$(now_us)
  echo $((end - start)) >>"$work/times.table"
  cmp -s "$work/out.csv" "$work/reference.csv" || die "a run wrote other bytes"
  rm -f "$work/out.csv"
  start=$(now_us)
  cat "$work/reference.csv" >"$work/out.csv"
  end=$(now_us)
  echo $((end - start)) >>"$work/times.cat"
done
rm -f "$work/out.csv"
bytes=$(stat -c %s "$work/reference.csv")
rm -f "$work/reference.csv"
table_s=$(median <"$work/times.table" | awk '{ printf "%.3f", $1 / 1e6 }')
cat_s=$(median <"$work/times.cat" | awk '{ printf "%.3f", $1 / 1e6 }')
file_ratio=$(quotient "$table_s" "$cat_s")

# 2. Instructions per row, one job.
rows=36500
(cd "$work" && env -i "$valgrind" --tool=callgrind --log-file="$work/callgrind.log" \
  --callgrind-out-file="$work/callgrind.out" "$table" --jobs=1 --grid=0:0.99:0.01 >"$work/rows.csv")
[[ $(($(wc -l <"$work/rows.csv") - 1)) == "$rows" ]] || die "--grid=0:0.99:0.01 did not give $rows rows"
instructions=$(sed -n 's/.*Collected : *\([0-9][0-9]*\).*/\1/p' "$work/callgrind.log")
[[ -n $instructions ]] || die "no instruction count in $work/callgrind.log"
per_row=$(awk -v i="$instructions" -v r="$rows" 'BEGIN { printf "%.0f", i / r }')

# 3 and 4. The Python module beside numpy.
PYTHONPATH="$dir/python:$repo/bench" "$python" - "$py_runs" >"$work/python.txt" <<'EOF_PYTHON'
import statistics
import sys
import time

import numpy as np

import vexlo
from python_grid import numpy_year_grid

runs = int(sys.argv[1])
latitudes = np.linspace(-90.0, 90.0, 18001)


def seconds(f):
    start = time.perf_counter()
    f()
    return time.perf_counter() - start


def by_turns(contenders):
    for f in contenders.values():
        f()
    times = {name: [] for name in contenders}
    for _ in range(runs):
        for name, f in contenders.items():
            times[name].append(seconds(f))
    return {name: statistics.median(t) for name, t in times.items()}


grid = by_turns({"vexlo": lambda: vexlo.grid(latitudes, jobs=1),
                 "numpy": lambda: numpy_year_grid(latitudes)})

# One latitude's year, as a caller asks for it: 1,000 calls a run.
one = np.array([45.0])
calls = 1000
year = by_turns({"vexlo": lambda: [vexlo.year(45.0) for _ in range(calls)],
                 "numpy": lambda: [numpy_year_grid(one) for _ in range(calls)]})
print(grid["vexlo"], grid["numpy"], calls / year["vexlo"], calls / year["numpy"])
EOF_PYTHON
read -r grid_s numpy_grid_s year_calls numpy_year_calls <"$work/python.txt"
grid_ratio=$(quotient "$numpy_grid_s" "$grid_s")
year_ratio=$(quotient "$year_calls" "$numpy_year_calls")

holds "$file_ratio" "<=" 1.5 || status=1
holds "$per_row" "<=" 900 || status=1
holds "$grid_ratio" ">=" 2 || status=1
holds "$year_ratio" ">=" 12 || status=1

printf 'Throughput on %s processors (load average %s)\n\n' "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
printf '%-44s %-30s %8s  %s\n' "figure" "against" "ratio" "bar"
printf '%-44s %-30s %8s  %s\n' \
  "grid, --jobs=$jobs, to a new file: ${table_s} s" "cat of $((bytes / 1000000)) MB: ${cat_s} s" \
  "${file_ratio}x" "at most 1.5x: $(verdict "$file_ratio" "<=" 1.5)"
printf '%-44s %-30s %8s  %s\n' \
  "--jobs=1 --grid=0:0.99:0.01: ${per_row}/row" "($instructions instructions)" "" \
  "at most 900: $(verdict "$per_row" "<=" 900)"
printf '%-44s %-30s %8s  %s\n' \
  "vexlo.grid(jobs=1): $(printf '%.3f' "$grid_s") s" "numpy broadcast: $(printf '%.3f' "$numpy_grid_s") s" \
  "${grid_ratio}x" "at least 2x: $(verdict "$grid_ratio" ">=" 2)"
printf '%-44s %-30s %8s  %s\n' \
  "vexlo.year: $(printf '%.0f' "$year_calls") calls/s" "numpy year: $(printf '%.0f' "$numpy_year_calls") calls/s" \
  "${year_ratio}x" "at least 12x: $(verdict "$year_ratio" ">=" 12)"
printf '\n(medians of %s interleaved runs for the file, %s for Python)\n' "$runs" "$py_runs"
exit $status
