#!/usr/bin/env bash
# Builds the program and every test, then runs them all. In continuous integration
# (CI=true) it then runs the extra stages of scripts/ci.d in order: sanitizers, fuzzing,
# static analysis, the package; each is a script that fails the run on any finding.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"

"$top/scripts/setup.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"

if [ "${CI:-}" = true ]; then
  for stage in "$top"/scripts/ci.d/*.sh; do
    [ -e "$stage" ] || continue
    echo "== CI stage: $(basename "$stage")"
    bash "$stage"
  done
fi
