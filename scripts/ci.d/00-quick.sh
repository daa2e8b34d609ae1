#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage, first of all: the checks that take seconds and need nothing built. The licence
# line of every source file, and the layout of every C++ source of the project (tests,
# benchmarks and fuzz targets included) against .clang-format. Only this stage's own tools
# are installed first (00-quick.packages); a finding fails the run before the set-up.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$top/scripts/setup.sh" checks
cd "$top"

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
done < <(find . \( -path './build*' -o -path ./out -o -path ./.git \) -prune -o -type f -print0 | sort -z)
if ((licensed == 0)); then
  echo "quick: the licence check found no source files under $top" >&2
  exit 1
fi
if ((${#unlicensed[@]} > 0)); then
  printf '%s\n' "${unlicensed[@]}" >&2
  echo "licence: these ${#unlicensed[@]} of $licensed source files lack \"$spdx\" on their first line (the second after \"#!\")" >&2
  exit 1
fi
echo "$licensed source files name their licence"

echo "== clang-format"
bash "$top/scripts/check-format.sh"
