#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: static analysis of the project's own code (the source folders that the top
# CMakeLists.txt lists, with their headers; not tests, benchmarks, fuzz targets or generated
# moc files) with clang-tidy (checks in .clang-tidy) and cppcheck. The licence lines and
# the layout come first of all (00-quick.sh), the layers before the build (05-layers.sh),
# which configured the tree that this stage takes the compile commands from.
# Any finding fails the stage, and so does a check that finds nothing to look at. A false
# positive is suppressed in the code, at its line, with the reason beside it.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_STATIC_BUILD_DIR:-$top/build-static}"

# The tree that the layer stage configured gives the compile commands and the list of source
# folders; clang-tidy needs no build, only what CMake generates while configuring.
cmake --preset static -S "$top" -B "$build" >/dev/null
mapfile -t dirs <"$build/source-folders.txt"
if ((${#dirs[@]} == 0)); then
  echo "static: the build names no source folders ($build/source-folders.txt)" >&2
  exit 1
fi
echo "== source folders: ${dirs[*]}"

# Fails the stage when a check would look at nothing: a silent pass is no pass.
need_input() {
  if (($2 == 0)); then
    echo "static: $1 found no files to check" >&2
    exit 1
  fi
}

cd "$top"
mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' -not -path '*_autogen/*' | sort)
need_input clang-tidy "${#sources[@]}"
mapfile -t headers < <(find "${dirs[@]}" -name '*.h' | sort)
need_input "clang-tidy's header filter" "${#headers[@]}"
echo "== clang-tidy: ${#sources[@]} files and the ${#headers[@]} headers of the same folders"
# Headers are checked where a source of these folders includes them; Qt's and the system's
# are not ours.
header_filter="^$top/($(IFS='|'; echo "${dirs[*]}"))/"
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -header-filter="$header_filter" \
  "${sources[@]/#/$top/}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$build/clang-tidy.log" || status=1
if [ "$status" -ne 0 ] || grep -qE '(warning|error):' "$build/clang-tidy.log"; then
  grep -E -A3 '(warning|error):' "$build/clang-tidy.log" >&2 || tail -n 40 "$build/clang-tidy.log" >&2
  echo "clang-tidy: findings above" >&2
  exit 1
fi

echo "== cppcheck"
# The project's include path; Qt's and the system's headers are described to cppcheck by
# its qt and posix libraries instead of being parsed (slow, and their findings are not ours).
# Newer cppcheck (2.17 on Debian 13) limits its analysis of branches unless asked for all of
# it, and reports the limit as a finding.
depth=()
if [[ "$(cppcheck --help 2>&1)" == *--check-level* ]]; then depth=(--check-level=exhaustive); fi
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
  "${depth[@]}" --std=c++20 --language=c++ --library=qt --library=posix -I "$top" \
  --suppress=missingIncludeSystem \
  -j "$(nproc)" --cppcheck-build-dir="$build" "${dirs[@]}"
echo "Static analysis: no findings"
