#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: builds the libFuzzer targets of fuzz/ with clang and runs each for a minute,
# starting from the seed corpus in fuzz/corpus/<target>/. Any crash, sanitizer report,
# time-out or memory limit hit fails the stage; the input that caused it is kept in
# build-fuzz/artifacts/. The seed corpus itself is only read. For each target it prints
# how many inputs ran and how large the corpus grew.
#
#   TARVIK_FUZZ_SECONDS=N   run each target N seconds (default 60)
#   TARVIK_FUZZ_RUNS=N      run each target for N executions instead (a long run)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${TARVIK_FUZZ_SECONDS:-60}"
runs="${TARVIK_FUZZ_RUNS:-}"
targets=(numbers data_line point_form)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset fuzz -S "$top" -B "$build"
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"  # new inputs found in this run; the repo's seeds stay as they are
  mkdir -p "$work"
  if [ -n "$runs" ]; then limit=(-runs="$runs"); else limit=(-max_total_time="$seconds"); fi
  echo "== fuzz_$t (${limit[*]})"
  start=$SECONDS
  if ! "$build/fuzz/fuzz_$t" "${limit[@]}" -timeout=10 -malloc_limit_mb=64 \
      -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$work" "$top/fuzz/corpus/$t" >"$build/fuzz_$t.log" 2>&1; then
    tail -n 60 "$build/fuzz_$t.log" >&2
    failed+=("$t")
  fi
  # libFuzzer's own figures: executions from its final statistics, the corpus from the last
  # status line ("corp: INPUTS/BYTES").
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$t.log" | tail -n 1)
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$build/fuzz_$t.log" | tail -n 1 | cut -d' ' -f2)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$build/fuzz_$t.log" | tail -n 1)
  echo "fuzz_$t: ${execs:-?} executions in $((SECONDS - start)) s, corpus ${corpus:-?} (inputs/bytes), peak ${peak:-?} MB"

done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "Fuzzing: no findings"
