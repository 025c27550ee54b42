#!/bin/sh
# The portable elementary functions, native and WebAssembly, over every
# argument they meet: builds bench/portable_math_check.cpp with g++ and with
# em++ (Debian's emscripten), runs the one natively and the other under
# node, prints both, and fails unless the two portable hashes of each
# function are equal and the native portable hashes equal the C library's.
# Some minutes each.
# Usage: bench/portable_math_check.sh [--stride N] [--portable-only]
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
for tool in g++ em++ node; do
  command -v $tool >/dev/null || { echo "$tool is not installed (apt-get install emscripten nodejs)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources="$repo/bench/portable_math_check.cpp $repo/src/solar/portable_math.cpp"
flags="-std=c++20 -O2 -ffp-contract=off -Wall -Wextra -I$repo/src"

# shellcheck disable=SC2086
g++ $flags $sources -o "$work/native"
# Debian's emscripten finds its JavaScript optimizer's parser in Debian's
# node modules; one file, so that node loads the module without fetch().
# shellcheck disable=SC2086
NODE_PATH=/usr/share/nodejs em++ $flags -sENVIRONMENT=node -sSINGLE_FILE=1 $sources -o "$work/wasm.js"

# The two side by side, one processor each.
"$work/native" "$@" >"$work/native.out" &
native=$!
node "$work/wasm.js" "$@" >"$work/wasm.out"
wait $native
echo "native:"
cat "$work/native.out"
echo "WebAssembly (node $(node --version)):"
cat "$work/wasm.out"

status=0
hashes() { awk -v route="$1" '$1 == route { print $2, $5 }' "$2"; }
hashes portable "$work/native.out" >"$work/np"
hashes library "$work/native.out" >"$work/nl"
hashes portable "$work/wasm.out" >"$work/wp"
if cmp -s "$work/np" "$work/wp"; then
  echo "portable: WebAssembly gives the native bits"
else
  echo "portable: WebAssembly differs from native" >&2
  status=1
fi
if [ -s "$work/nl" ]; then
  if cmp -s "$work/np" "$work/nl"; then
    echo "native: the portable route gives glibc's bits"
  else
    echo "native: the portable route differs from glibc's" >&2
    status=1
  fi
fi
exit $status
