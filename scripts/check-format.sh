#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the layout of C++ sources against .clang-format: every source of the project
# (the source folders, tests, benchmarks and fuzz targets) with no argument, or the files
# named. Lists the files that differ and fails; `clang-format -i FILE` lays one out. The
# first CI stage runs it on the whole tree, the pre-commit hook (scripts/git-hooks/) on the
# files a commit changes.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
if (($# > 0)); then
  files=("$@")
else
  # The source folders are listed once, in the top CMakeLists.txt.
  mapfile -t dirs < <(awk '/^set\(TARVIK_SOURCE_FOLDERS/ { on = 1; sub(/^set\(TARVIK_SOURCE_FOLDERS/, "") }
    on { done = sub(/\).*/, ""); print; if (done) exit }' CMakeLists.txt | tr -s ' \t' '\n' | grep -v '^$')
  if ((${#dirs[@]} == 0)); then
    echo "clang-format: the top CMakeLists.txt lists no source folders" >&2
    exit 1
  fi
  mapfile -t files < <(find "${dirs[@]}" tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) | sort)
  if ((${#files[@]} == 0)); then
    echo "clang-format: no files to check" >&2
    exit 1
  fi
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2>"$log"; then
  head -n 40 "$log" >&2
  echo "clang-format: these files differ from .clang-format's layout:" >&2
  grep -oE '^[^:]+\.(cpp|h):' "$log" | sort -u | tr -d ':' | sed 's/^/  clang-format -i /' >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files laid out as .clang-format says"
