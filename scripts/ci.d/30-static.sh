#!/usr/bin/env bash
# CI stage: static analysis of the project's own code (app/, settings/, window/, numbers/,
# datafile/, safefile/, and the thin layer over Qt and POSIX: base/, text/, regional/, shell/,
# widgets/; not tests, benchmarks, fuzz targets or generated moc files) with clang-tidy
# (checks in .clang-tidy) and cppcheck, and the layout of every C++ source of the project,
# tests, benchmarks and fuzz targets included, against .clang-format. Any finding
# fails the stage. A false positive is suppressed in the code, at its line, with the reason
# beside it.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_STATIC_BUILD_DIR:-$top/build-static}"
dirs=(app settings window numbers datafile safefile base text regional shell widgets)

# A configured tree gives the compile commands; clang-tidy needs no build, only what CMake
# generates while configuring.
if [ ! -f "$build/compile_commands.json" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARVIK_BUILD_TESTS=OFF >/dev/null
fi

cd "$top"
echo "== clang-format"
mapfile -t all_sources < <(find "${dirs[@]}" tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) \
  -not -path '*_autogen/*' | sort)
if ! clang-format --dry-run --Werror "${all_sources[@]}" 2>"$build/clang-format.log"; then
  head -n 40 "$build/clang-format.log" >&2
  echo "clang-format: the files above differ from .clang-format's layout (clang-format -i FILE)" >&2
  exit 1
fi

mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' -not -path '*_autogen/*' | sort)
echo "== clang-tidy: ${#sources[@]} files"
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${sources[@]/#/$top/}" 2>&1 |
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
