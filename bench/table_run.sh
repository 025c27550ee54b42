#!/usr/bin/env bash
# vexlo-table beside numpy on the whole world in hundredths of a degree:
# `vexlo-table --grid=-90:90:0.01 --format=csv > /dev/null` with one job and
# with all, and bench/table_numpy.py computing the same formulas for the same
# grid and writing the same columns with numpy.savetxt, all in one run.
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
Usage: bench/table_run.sh [--no-build]

Builds the release vexlo-table in build-bench/, then times, for the grid
-90:90:0.01 (18001 latitudes, 6570365 rows):
  - vexlo-table --jobs=1, median of RUNS runs (default 3);
  - vexlo-table with all jobs, median of RUNS runs;
  - /usr/bin/python3 bench/table_numpy.py, median of NUMPY_RUNS runs (default 1).
Standard output goes to /dev/null. The figures hold when vexlo-table is at
least 20 times faster than numpy with all jobs and at least 5 times with one;
the script exits 1 when they do not.

  --no-build   time VEXLO_TABLE=path instead of building one

numpy comes from Debian's python3-numpy (apt-get install python3-numpy);
/usr/bin/python3 is used whatever python3 is first on the PATH.
EOF_USAGE
}

die_status=2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
read_arguments "$@"

runs=${RUNS:-3}
numpy_runs=${NUMPY_RUNS:-1}
[[ $runs =~ ^[1-9][0-9]*$ && $numpy_runs =~ ^[1-9][0-9]*$ ]] || die "RUNS and NUMPY_RUNS must be positive counts"
python=/usr/bin/python3
[[ -x $python ]] || die "no $python"
"$python" -c 'import numpy' 2>/dev/null || die "$python has no numpy (apt-get install python3-numpy)"

take_program vexlo-table VEXLO_TABLE
table=$program

grid=(-90 90 0.01)
processors=$(nproc)

# The two agree on a coarse grid before anything is timed: the same rows and,
# read back as singles, the same values (numpy's written with "%.9g").
make_work vexlo-table-bench
"$table" --grid=-90:90:1 >"$work/table.csv"
"$python" "$repo/bench/table_numpy.py" -90 90 1 >"$work/numpy.csv"
"$python" - "$work/table.csv" "$work/numpy.csv" <<'EOF_CHECK' || die "vexlo-table and numpy disagree"
import sys
import numpy
a = numpy.loadtxt(sys.argv[1], delimiter=",", skiprows=1, dtype=numpy.float32)
b = numpy.loadtxt(sys.argv[2], delimiter=",", skiprows=1, dtype=numpy.float32)
sys.exit(0 if a.shape == b.shape and numpy.array_equal(a, b, equal_nan=True) else 1)
EOF_CHECK

# Median wall time in seconds of `runs` runs of the command.
median_seconds() {
  local count=$1
  shift
  for ((i = 0; i < count; i++)); do
    local start end
    start=$(now_us)
    "$@" >/dev/null
    end=$(now_us)
    echo $((end - start))
  done | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f\n", m / 1e6 }'
}

one_job=$(median_seconds "$runs" "$table" --jobs=1 --grid="${grid[0]}:${grid[1]}:${grid[2]}" --format=csv)
all_jobs=$(median_seconds "$runs" "$table" --grid="${grid[0]}:${grid[1]}:${grid[2]}" --format=csv)
numpy=$(median_seconds "$numpy_runs" "$python" "$repo/bench/table_numpy.py" "${grid[@]}")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
at_least() { awk -v r="$1" -v m="$2" 'BEGIN { exit !(r >= m) }'; }

one_ratio=$(ratio "$numpy" "$one_job")
all_ratio=$(ratio "$numpy" "$all_jobs")
echo "--grid=-90:90:0.01 (18001 latitudes, 6570365 rows) to /dev/null, on $processors processors"
echo "(median wall time: vexlo-table of $runs runs, numpy of $numpy_runs)"
echo
printf '%-28s %10s %14s\n' "" "seconds" "numpy/this"
printf '%-28s %10s %14s\n' "vexlo-table --jobs=1" "$one_job" "${one_ratio}x"
printf '%-28s %10s %14s\n' "vexlo-table ($processors jobs)" "$all_jobs" "${all_ratio}x"
printf '%-28s %10s %14s\n' "numpy + savetxt" "$numpy" "1.0x"

status=0
at_least "$one_ratio" 5 || { echo "--jobs=1 is not 5 times faster than numpy" >&2; status=1; }
at_least "$all_ratio" 20 || { echo "all jobs are not 20 times faster than numpy" >&2; status=1; }
exit $status
