# The setup the benchmark scripts share, sourced by each after it has
# defined usage(): its failures, its arguments, the program it measures,
# its scratch directory, and the clock and arithmetic of its figures.

# The script's name and the message on standard error, then exit with
# die_status (default 1).
die() {
  echo "$(basename "$0"): $*" >&2
  exit "${die_status:-1}"
}

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# --no-build sets build=false; -h and --help show the usage.
build=true
read_arguments() {
  for arg in "$@"; do
    case $arg in
      --no-build) build=false ;;
      -h | --help) usage; exit 0 ;;
      *) usage >&2; exit 2 ;;
    esac
  done
}

# take_program TARGET VARIABLE: sets `program` to the release TARGET built
# in build-bench/ or, with --no-build, to the path in $VARIABLE.
take_program() {
  local target=$1 variable=$2
  if $build; then
    cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=Release -DVEXLO_TESTS=OFF >/dev/null
    cmake --build "$repo/build-bench" -j "$(nproc)" --target "$target" >/dev/null
    program=$repo/build-bench/src/$target
  else
    program=${!variable:-}
    [[ -n $program ]] || die "--no-build needs $variable=path/to/$target"
  fi
  [[ -x $program ]] || die "no program at $program"
  program=$(realpath "$program")
}

# make_work NAME: sets `work` to a fresh directory, removed at exit.
make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# Microseconds since the epoch without starting a process where bash can.
now_us() {
  if [[ -n ${EPOCHREALTIME:-} ]]; then
    local t=$EPOCHREALTIME
    echo "${t//[.,]/}"
  else
    echo $(($(date +%s%N) / 1000))
  fi
}

# Median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx\n", a / b; else print "n/a" }'
}
