#!/usr/bin/env bash
# Builds the program and every test, then runs them all.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"

"$top/scripts/setup.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
