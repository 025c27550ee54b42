#!/usr/bin/env bash
# What a latitude line costs as it grows: runs of vexlo under -Wl,Re (every
# bad character let pass and read as a 0) with one line of N "x", and a line
# of N blanks before a value. For each N: counted instructions (callgrind,
# the same from run to run), median wall time and peak memory. The cost must
# grow with N, not with N squared.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/long_lines.sh [--no-build]

Builds the release vexlo in build-bench/, then runs it on lines of
30,000 and 300,000 characters (SIZES="30000 300000" by default):
  x-line      -Wl,Re and N "x" (each one a bad character, let pass)
  blank-line  N blanks, then 45
and prints, for each size, the instructions under callgrind, the median wall
time of RUNS runs (default 11) and the peak resident memory, then the ratio
of the largest size's figures to the smallest's.

  --no-build   measure the vexlo given by VEXLO=path instead of building one
EOF
}

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
read_arguments "$@"

runs=${RUNS:-11}
read -r -a sizes <<<"${SIZES:-30000 300000}"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive count"
((${#sizes[@]} >= 2)) || die "SIZES needs at least two sizes"
for size in "${sizes[@]}"; do
  [[ $size =~ ^[1-9][0-9]*$ ]] || die "SIZES must hold positive counts"
done
valgrind=$(command -v valgrind) || die "valgrind is needed (apt-get install valgrind)"
[[ -x /usr/bin/time ]] || die "/usr/bin/time is needed (apt-get install time)"

take_program vexlo VEXLO
vexlo=$program

make_work vexlo-long-lines

# N copies of a character, then a tail, as one line in a file.
make_line() {
  local file=$1 char=$2 count=$3 tail=$4
  head -c "$count" /dev/zero | tr '\0' "$char" >"$file"
  printf '%s\n' "$tail" >>"$file"
}

# Runs vexlo in the work directory on an input file with the given RUNOPTS;
# the run must end normally (status 3).
run_once() {
  local input=$1 options=$2 status=0
  (cd "$work" && RUNOPTS=$options exec "$vexlo" <"$input" >/dev/null 2>&1) || status=$?
  ((status == 3)) || die "vexlo exited with $status on $input, not 3"
}

instructions() {
  local input=$1 options=$2 log=$work/callgrind.log status=0
  (cd "$work" && exec env -i RUNOPTS="$options" "$valgrind" --tool=callgrind \
    --log-file="$log" --callgrind-out-file="$work/callgrind.out" \
    "$vexlo" <"$input" >/dev/null 2>&1) || status=$?
  ((status == 3)) || die "vexlo exited with $status under callgrind (log: $log)"
  sed -n 's/.*Collected : *\([0-9][0-9]*\).*/\1/p' "$log"
}

wall_ms() {
  local input=$1 options=$2
  run_once "$input" "$options"
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(now_us)
    run_once "$input" "$options"
    end=$(now_us)
    echo $((end - start))
  done | median | awk '{ printf "%.2f\n", $1 / 1000 }'
}

peak_kb() {
  local input=$1 options=$2 status=0
  (cd "$work" && RUNOPTS=$options exec /usr/bin/time -f %M -o "$work/time.out" "$vexlo" \
    <"$input" >/dev/null 2>&1) || status=$?
  ((status == 3)) || die "vexlo exited with $status on $input, not 3"
  tail -n 1 "$work/time.out"  # after the note on the exit status
}

echo "Lines of N characters, input from a file (wall time: median of $runs runs)"
echo
printf '%-11s %10s %14s %14s %10s\n' case N instructions "median wall ms" "peak KB"
for case in x-line blank-line; do
  first_instructions="" first_ms=""
  for size in "${sizes[@]}"; do
    input=$work/$case.$size
    if [[ $case == x-line ]]; then
      make_line "$input" x "$size" ""
      options=-Wl,Re
    else
      make_line "$input" ' ' "$size" 45
      options=""
    fi
    count=$(instructions "$input" "$options")
    ms=$(wall_ms "$input" "$options")
    kb=$(peak_kb "$input" "$options")
    printf '%-11s %10s %14s %14s %10s\n' "$case" "$size" "$count" "$ms" "$kb"
    first_instructions=${first_instructions:-$count}
    first_ms=${first_ms:-$ms}
    rm -f "$input"
  done
  growth=$(awk -v a="${sizes[-1]}" -v b="${sizes[0]}" 'BEGIN { printf "%gx", a / b }')
  printf '%-11s %10s %14s %14s\n' "$case" "$growth" "$(ratio "$count" "$first_instructions")" \
    "$(ratio "$ms" "$first_ms")"
done
