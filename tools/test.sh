#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs every test, then a smoke run of the benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
GLYPHORA_CMAKE_ARGS="-DGLYPHORA_WERROR=ON ${GLYPHORA_CMAKE_ARGS:-}" "$here/tools/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
