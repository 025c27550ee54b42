#!/usr/bin/env bash
# Runs every given vexlo over the same inputs and checks that all of them
# leave the same bytes: the report, standard output, standard error and the
# exit status. The inputs reach the corrective paths, where NaNs and
# infinities meet the arithmetic, so a build whose compiler chose another
# NaN, or another rounding, shows up here. CI runs it over the release, the
# Debug (sanitized) and a clang build:
#
#   tests/identical_builds.sh build/src/vexlo build-sanitize/src/vexlo build-clang/src/vexlo
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 VEXLO OTHER_VEXLO..." >&2
  exit 2
fi
programs=()
for program in "$@"; do
  [[ -x $program ]] || { echo "$0: no program at $program" >&2; exit 2; }
  programs+=("$(realpath "$program")")
done

# Options, then the line typed at the prompt; "<end>" is no input at all.
cases=(
  "-Wl,Re|1e8" "-Wl,Re|inf" "-Wl,Re|-inf" "-Wl,Re|nan" "-Wl,Re|-nan" "-Wl,Re|1e39"
  "-Wl,Re|45x" "-Wl,Re|70" "-Wl,Re|75" "-Wl,Re|-90" "-Wl,Re|-1e8" "-Wl,Re|<end>"
  "|45" "|-33.75" "|66.6" "|0" "|75" "|1e8" "|nan" "|-nan" "|45x" "|1e39" "|<end>"
)

work=$(mktemp -d "${TMPDIR:-/tmp}/vexlo-identical.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs one program on one case in a fresh directory; what it leaves is in
# that directory afterwards.
run_case() {
  local program=$1 options=$2 line=$3 dir=$4 status=0
  mkdir "$dir"
  if [[ $line == "<end>" ]]; then : >"$dir/input"; else printf '%s\n' "$line" >"$dir/input"; fi
  local args=()
  [[ -z $options ]] || args=("$options")
  (cd "$dir" && exec env -i "$program" "${args[@]}" <input >stdout 2>stderr) || status=$?
  echo "$status" >"$dir/status"
  [[ -e $dir/VEXLO.OUT ]] || : >"$dir/VEXLO.OUT"
}

differing=0
for index in "${!cases[@]}"; do
  options=${cases[$index]%%|*}
  line=${cases[$index]#*|}
  reference=$work/$index.0
  run_case "${programs[0]}" "$options" "$line" "$reference"
  for p in "${!programs[@]}"; do
    ((p > 0)) || continue
    other=$work/$index.$p
    run_case "${programs[$p]}" "$options" "$line" "$other"
    for what in VEXLO.OUT stdout stderr status; do
      if ! cmp -s "$reference/$what" "$other/$what"; then
        echo "differs: ${programs[$p]} ${options:-(no options)} \"$line\": $what" >&2
        differing=$((differing + 1))
      fi
    done
  done
done
if ((differing > 0)); then
  echo "$differing differences over ${#cases[@]} cases" >&2
  exit 1
fi
echo "${#programs[@]} programs, ${#cases[@]} cases: the same bytes"
