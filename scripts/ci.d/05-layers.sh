#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage, before anything is built: the layers (scripts/check-layers.py: no folder
# includes a folder above it, no target a header that the libraries it links do not expose).
# It installs the set-up's packages, which configuring needs, and configures the static
# analysis tree (build-static/), which the later static stage reuses; configuring takes
# seconds and builds nothing.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_STATIC_BUILD_DIR:-$top/build-static}"
"$top/scripts/setup.sh" tests --packages-only

# The check reads the targets from CMake's file API: the query file must be in place before
# CMake configures. The tree has the tests and the benchmarks too, whose targets the check
# covers, and a target per library that lists its public headers
# (CMAKE_VERIFY_INTERFACE_HEADER_SETS), from which the check reads them.
mkdir -p "$build/.cmake/api/v1/query/client-tarvik"
: >"$build/.cmake/api/v1/query/client-tarvik/codemodel-v2"
cmake --preset static -S "$top" -B "$build" >/dev/null
echo "== layers"
python3 "$top/scripts/check-layers.py" "$build"
