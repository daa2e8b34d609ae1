#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program and every test, then runs them all. Continuous integration (.ci/run)
# runs this first, then the extra stages of scripts/ci.d.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"

"$top/scripts/setup.sh" tests
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"

