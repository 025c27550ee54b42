#!/usr/bin/env bash
# What a whole vexlo run costs beside a floor program that leaves the same
# report, prompt, notice and exit status without computing anything: counted
# instructions (callgrind, the same from run to run) and median wall time.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [--no-build]

Builds the release vexlo in build-bench/ and the floor program from
bench/floor.c, then measures a run at latitude 45.0 of each: instructions
under callgrind and the median wall time of RUNS runs (default 31). It also
counts the instructions of three vexlo runs that a diagnostic ends: "45x",
"75" and end of input at the prompt.

  --no-build   measure the vexlo given by VEXLO=path instead of building one

Wall time comes from a small timer that the script builds from
bench/spawn_timer.c: it starts the two programs by turns, without a shell,
so a change in the machine's load meets both alike. TIMER=hyperfine uses
hyperfine instead (shell start-up subtracted), TIMER=loop a plain shell loop.
EOF
}

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
read_arguments "$@"

runs=${RUNS:-31}
timer=${TIMER:-spawn}
[[ $timer == spawn || $timer == hyperfine || $timer == loop ]] || die "TIMER must be spawn, hyperfine or loop"
[[ $timer != hyperfine ]] || command -v hyperfine >/dev/null || die "TIMER=hyperfine needs hyperfine (apt-get install hyperfine)"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive count"
valgrind=$(command -v valgrind) || die "valgrind is needed (apt-get install valgrind)"
command -v cc >/dev/null || die "a C compiler is needed as cc"

take_program vexlo VEXLO
vexlo=$program

make_work vexlo-bench
input=$work/input
printf '45.0\n' >"$input"

# Runs a program in a directory with the latitude on standard input and
# stores its exit status in `status`; the run must not stop the script.
run_in() {
  local dir=$1 program=$2 out=$3 err=$4
  status=0
  (cd "$dir" && exec "$program" <"$input" >"$out" 2>"$err") || status=$?
}

# A real run gives the bytes the floor replays.
reference=$work/reference
mkdir "$reference"
run_in "$reference" "$vexlo" "$reference/prompt" "$reference/notice"
((status == 3)) || die "vexlo exited with $status at latitude 45.0, not 3"
[[ $(stat -c %s "$reference/VEXLO.OUT") == 50832 ]] || die "vexlo wrote a report that is not 50832 bytes"

# C array initialisers, one byte each; od stands in where xxd is missing.
byte_list() {
  if command -v xxd >/dev/null; then
    xxd -i <"$1"
  else
    od -An -v -tx1 "$1" | awk '{ for (i = 1; i <= NF; i++) printf "0x%s,", $i; print "" }'
  fi
}

embed() {
  printf 'static const unsigned char %s[] = {\n' "$1"
  byte_list "$2"
  printf '};\n'
}

mkdir "$work/include"
{
  embed kPrompt "$reference/prompt"
  embed kReport "$reference/VEXLO.OUT"
  embed kNotice "$reference/notice"
} >"$work/include/floor_report.h"
floor=$work/floor
cc -O2 -static -Wall -Wextra -Wpedantic -I "$work/include" "$repo/bench/floor.c" -o "$floor"

# Each program gets its own directory holding a report already, so every
# measured run overwrites an existing file, as a user's runs do.
for name in vexlo floor; do
  mkdir "$work/run-$name"
  cp "$reference/VEXLO.OUT" "$work/run-$name/VEXLO.OUT"
done

check_run() {
  local name=$1 program=$2 dir=$work/run-$1
  run_in "$dir" "$program" "$work/$name.prompt" "$work/$name.notice"
  ((status == 3)) || die "$name exited with $status, not 3"
  cmp -s "$dir/VEXLO.OUT" "$reference/VEXLO.OUT" || die "$name left a report unlike the reference"
  cmp -s "$work/$name.prompt" "$reference/prompt" || die "$name wrote another prompt"
  cmp -s "$work/$name.notice" "$reference/notice" || die "$name wrote another notice"
}

# instructions NAME PROGRAM [INPUT STATUS]: the instructions of one run in
# the program's directory, which must end with STATUS (default 3).
instructions() {
  local name=$1 program=$2 stdin=${3:-$input} expected=${4:-3}
  local log=$work/callgrind.$1.log count
  status=0
  # Start-up code walks the environment, so an empty one keeps the count
  # the same from shell to shell.
  (cd "$work/run-${name%%-*}" &&
    exec env -i "$valgrind" --tool=callgrind --log-file="$log" \
      --callgrind-out-file="$work/callgrind.$name.out" \
      "$program" <"$stdin" >/dev/null 2>&1) || status=$?
  ((status == expected)) || die "$name exited with $status under callgrind, not $expected (log: $log)"
  count=$(sed -n 's/.*Collected : *\([0-9][0-9]*\).*/\1/p' "$log")
  [[ -n $count ]] || die "no instruction count in $log"
  echo "$count"
}

json_median() {
  if command -v jq >/dev/null; then
    jq '.results[0].median' "$1"
  else
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
  fi
}

# Median wall time of one run, in milliseconds.
wall_ms() {
  local name=$1 program=$2 json=$work/hyperfine.$1.json
  if [[ $timer == hyperfine ]]; then
    # hyperfine needs a shell for the redirection; it subtracts the time the
    # shell itself takes to start.
    (cd "$work/run-$name" &&
      hyperfine --runs "$runs" --warmup 3 --ignore-failure --style none \
        --export-json "$json" "$(printf '%q <%q' "$program" "$input")" \
        >/dev/null 2>"$work/hyperfine.$name.log")
    json_median "$json" | awk '{ printf "%.3f\n", $1 * 1000 }'
  else
    (
      cd "$work/run-$name"
      for ((i = 0; i < runs + 3; i++)); do
        local start end
        start=$(now_us)
        "$program" <"$input" >/dev/null 2>&1 || true
        end=$(now_us)
        ((i < 3)) || echo $((end - start))
      done
    ) | median | awk '{ printf "%.3f\n", $1 / 1000 }'
  fi
}

check_run vexlo "$vexlo"
check_run floor "$floor"
vexlo_instructions=$(instructions vexlo "$vexlo")
floor_instructions=$(instructions floor "$floor")
# Runs that a diagnostic ends: a bad character at the prompt (warning 173,
# status 4), a polar latitude (diagnostic 226 on day 1, status 8) and end of
# input at the prompt (diagnostic 21, status 12). The polar run cuts the
# report back to its header, so a full one is put back for the runs after.
printf '45x\n' >"$work/input.45x"
printf '75\n' >"$work/input.75"
: >"$work/input.end"
bad_character_instructions=$(instructions vexlo-45x "$vexlo" "$work/input.45x" 4)
polar_instructions=$(instructions vexlo-75 "$vexlo" "$work/input.75" 8)
end_of_input_instructions=$(instructions vexlo-end "$vexlo" "$work/input.end" 12)
cp "$reference/VEXLO.OUT" "$work/run-vexlo/VEXLO.OUT"
if [[ $timer == spawn ]]; then
  cc -O2 -Wall -Wextra "$repo/bench/spawn_timer.c" -o "$work/spawn_timer"
  { read -r vexlo_ms; read -r floor_ms; } < <("$work/spawn_timer" "$runs" "$input" \
    "$work/run-vexlo" "$vexlo" "$work/run-floor" "$floor")
else
  vexlo_ms=$(wall_ms vexlo "$vexlo")
  floor_ms=$(wall_ms floor "$floor")
fi
check_run vexlo "$vexlo"

if [[ $timer == spawn ]]; then
  how="the two programs started by turns, no shell"
elif [[ $timer == hyperfine ]]; then
  how="hyperfine, shell start-up subtracted"
else
  how="timed from a shell loop"
fi
echo "One run at latitude 45.0, input from a file, report overwritten"
echo "(wall time: median of $runs runs, $how)"
echo
printf '%-12s %14s %16s\n' "" "instructions" "median wall ms"
printf '%-12s %14s %16s\n' vexlo "$vexlo_instructions" "$vexlo_ms"
printf '%-12s %14s %16s\n' floor "$floor_instructions" "$floor_ms"
printf '%-12s %14s %16s\n' vexlo/floor "$(ratio "$vexlo_instructions" "$floor_instructions")" \
  "$(ratio "$vexlo_ms" "$floor_ms")"
echo
echo "Runs that a diagnostic ends (vexlo, instructions)"
printf '%-26s %14s\n' '"45x" (173, status 4)' "$bad_character_instructions"
printf '%-26s %14s\n' '"75" (226, status 8)' "$polar_instructions"
printf '%-26s %14s\n' 'end of input (21, status 12)' "$end_of_input_instructions"
