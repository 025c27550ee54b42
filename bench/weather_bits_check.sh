#!/bin/sh
# Reference evapotranspiration, native and WebAssembly, on the same random
# weather: links the page's build (the web preset's libraries and
# web/bindings.cpp) for node, then bench/weather_bits_check.py writes random
# daily and hourly weather files, runs each through the native vexlo-table
# and through that build under node, and counts the values that differ.
# A minute or two.
# Usage: bench/weather_bits_check.sh [NATIVE-VEXLO-TABLE] [weather_bits_check.py options]
#   (default build/src/vexlo-table; the web preset built first:
#   cmake --preset web && cmake --build --preset web)
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$repo/build/src/vexlo-table}
[ $# -gt 0 ] && shift
for tool in em++ node python3; do
  command -v $tool >/dev/null || { echo "$tool is not installed (apt-get install emscripten nodejs)" >&2; exit 1; }
done
web=$repo/build-web
[ -f "$web/src/libvexlo_table.a" ] || { echo "no web build in $web (cmake --preset web && cmake --build --preset web)" >&2; exit 1; }
[ -x "$native" ] || { echo "no native vexlo-table at $native" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page's objects and link, but for node and in one file.
NODE_PATH=/usr/share/nodejs em++ -Os -sENVIRONMENT=node -sMODULARIZE=1 -sEXPORT_NAME=createVexloModule \
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sSINGLE_FILE=1 \
  -sEXPORTED_FUNCTIONS=_vexlo_table,_malloc,_free --js-library="$repo/web/capture.js" \
  "$web/web-targets/CMakeFiles/vexlo_web.dir/bindings.cpp.o" \
  "$web/src/libvexlo_table.a" "$web/src/libvexlo_et.a" "$web/src/libvexlo_solar.a" \
  "$web/src/libvexlo_numbers.a" "$web/src/libvexlo_platform.a" -o "$work/vexlo-node.js"
python3 "$repo/bench/weather_bits_check.py" --native "$native" --wasm "$work/vexlo-node.js" "$@"
