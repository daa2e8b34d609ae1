#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the licence line of every source file; the layers (scripts/check-layers.py: no
# folder includes a folder above it, no target a header that the libraries it links do not
# expose); static analysis of the project's own code (the source folders that the top
# CMakeLists.txt lists, with their headers; not tests, benchmarks, fuzz targets or generated
# moc files) with clang-tidy (checks in .clang-tidy) and cppcheck; and the layout of every
# C++ source of the project, tests, benchmarks and fuzz targets included, against
# .clang-format.
# Any finding fails the stage, and so does a check that finds nothing to look at. A false
# positive is suppressed in the code, at its line, with the reason beside it.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_STATIC_BUILD_DIR:-$top/build-static}"

# Every source file that the project wrote names its licence on its first line, or on the
# second after a "#!" line: "// SPDX-License-Identifier: MIT" in C++, the same after "#" in
# CMake, shell and Python. The files are looked for in the whole tree, tests, benchmarks, fuzz
# targets, scripts and packaging included, leaving out build trees and git's own folder; a
# file without a telling name is a script when its "#!" line names a shell or Python. Every
# file without the line is listed, then the stage fails. (The help file, the data files and
# the other documents are covered by LICENSE.)
spdx="SPDX-License-Identifier: MIT"
# The comment that a file must hold; nothing for a file that is no source of the project.
licence_line() {
  case "$1" in
  *.cpp | *.h) echo "// $spdx" ;;
  */CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.py) echo "# $spdx" ;;
  *) if head -n1 "$1" | grep -qE '^#!.*([/ ](ba|da)?sh|python[0-9.]*)( |$)'; then echo "# $spdx"; fi ;;
  esac
}
echo "== licence identifiers"
licensed=0
unlicensed=()
while IFS= read -r -d '' file; do
  want=$(licence_line "$file")
  [[ -n "$want" ]] || continue
  licensed=$((licensed + 1))
  first="" second=""
  { IFS= read -r first || true; IFS= read -r second || true; } <"$file"
  if [[ "$first" == '#!'* ]]; then first=$second; fi
  [[ "$first" == "$want" ]] || unlicensed+=("${file#./}")
done < <(cd "$top" && find . \( -path './build*' -o -path ./out -o -path ./.git \) -prune -o -type f -print0 | sort -z)
if ((licensed == 0)); then
  echo "static: the licence check found no source files under $top" >&2
  exit 1
fi
if ((${#unlicensed[@]} > 0)); then
  printf '%s\n' "${unlicensed[@]}" >&2
  echo "licence: these ${#unlicensed[@]} of $licensed source files lack \"$spdx\" on their first line (the second after \"#!\")" >&2
  exit 1
fi
echo "$licensed source files name their licence"

# A configured tree gives the compile commands and the list of source folders; clang-tidy
# needs no build, only what CMake generates while configuring. The query file asks CMake's
# file API for the codemodel (the targets, their sources and dependencies) that the layer
# check reads; it must be in place before CMake configures. The tree has the tests and the
# benchmarks too, whose targets the check covers (their packages come with scripts/test.sh,
# which CI runs first), and a target per library that lists its public headers
# (CMAKE_VERIFY_INTERFACE_HEADER_SETS), from which the check reads them.
mkdir -p "$build/.cmake/api/v1/query/client-tarvik"
: >"$build/.cmake/api/v1/query/client-tarvik/codemodel-v2"
cmake --preset static -S "$top" -B "$build" >/dev/null
mapfile -t dirs <"$build/source-folders.txt"
if ((${#dirs[@]} == 0)); then
  echo "static: the build names no source folders ($build/source-folders.txt)" >&2
  exit 1
fi
echo "== source folders: ${dirs[*]}"

echo "== layers"
python3 "$top/scripts/check-layers.py" "$build"

# Fails the stage when a check would look at nothing: a silent pass is no pass.
need_input() {
  if (($2 == 0)); then
    echo "static: $1 found no files to check" >&2
    exit 1
  fi
}

cd "$top"
echo "== clang-format"
mapfile -t all_sources < <(find "${dirs[@]}" tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) \
  -not -path '*_autogen/*' | sort)
need_input clang-format "${#all_sources[@]}"
if ! clang-format --dry-run --Werror "${all_sources[@]}" 2>"$build/clang-format.log"; then
  head -n 40 "$build/clang-format.log" >&2
  echo "clang-format: the files above differ from .clang-format's layout (clang-format -i FILE)" >&2
  exit 1
fi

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
