#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark of bench/ on a build of its own (build-bench/, RelWithDebInfo like
# the program) and writes the measured table, with the ratios of the same run, into
# docs/performance.md between its "bench:begin" and "bench:end" markers. Run it by hand on a
# quiet machine; CI only builds the benchmarks. Takes about five minutes and 1 GiB of
# temporary disk space.
#
#   scripts/bench.sh            # all of it
#   BENCH_STARTUP_RUNS=10 BENCH_FILE_MIB=256 scripts/bench.sh     # a quicker, rougher run
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BENCH_BUILD_DIR:-$top/build-bench}"
doc="$top/docs/performance.md"
runs="${BENCH_STARTUP_RUNS:-20}"
mib="${BENCH_FILE_MIB:-1024}"

if ! grep -qs '^TARVIK_BUILD_BENCHMARKS:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake --preset bench -S "$top" -B "$build"
fi
cmake --build "$build" -j"$(nproc)" --target TarvikProject numbers_bench readback_bench \
  readback_vs_wc_bench bare_window bare_text_window startup_bench edit_bound_bench entry_paste_bench

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-bench.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,
# items_per_second,label,error_occurred,error_message[,counters...]. col NAME FIELD prints
# that field of the row NAME.
col() { awk -F, -v n="\"$1" -v f="$2" 'index($1, n "\"") == 1 || index($1, n "/") == 1 { print $f }' "$3"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== number conversions"
"$build/bench/numbers_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$tmp/numbers.csv" 2>"$tmp/numbers.err"
per_s() { awk -v x="$(col "$1_median" 7 "$tmp/numbers.csv")" 'BEGIN { printf "%.1f", x / 1e6 }'; }
parse=$(per_s BM_ParseNumber); strtold=$(per_s BM_strtold_l)
format=$(per_s BM_FormatNumber); snprintf=$(per_s BM_snprintf_15Lg); tochars=$(per_s BM_to_chars_shortest)

echo "== Read Back against wc -l (${mib} MiB)"
TARVIK_BENCH_FILE_MIB="$mib" "$build/bench/readback_vs_wc_bench" --benchmark_format=csv \
  >"$tmp/readback.csv" 2>"$tmp/readback.err"
rb_ms=$(col BM_ReadBack 3 "$tmp/readback.csv"); wc_ms=$(col BM_wc_l 3 "$tmp/readback.csv")
echo "== readback_bench (peak memory growth)"
rb_growth=$("$build/bench/readback_bench" --size-mib="$mib" | sed -n 's/.*growth \([0-9]*\) KiB.*/\1/p')

echo "== start-up (${runs} launches each)"
mkdir -p "$tmp/home/.config" "$tmp/runtime" "$tmp/work"
chmod 700 "$tmp/runtime"
exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
display=":$(head -n1 "$tmp/displayfd")"
(
  cd "$tmp/work"
  export DISPLAY="$display" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/runtime"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus"
  openbox >"$tmp/openbox.log" 2>&1 &
  echo $! >"$tmp/openbox.pid"
  sleep 1
  "$build/bench/startup_bench" "$runs" "Tarvik Demo" "$build/app/TarvikProject" \
    "Bare Window" "$build/bench/bare_window" \
    "Bare Text Window" "$build/bench/bare_text_window" >"$tmp/startup.txt"
  # The same in a session like a GNOME desktop's with a screen reader on; the program also
  # as on a desktop whose settings it does not read (Qt treats MATE as it treats GNOME),
  # which shows what reading GNOME's settings costs.
  echo "== start-up in a desktop session (${runs} launches each)" >&2
  bash "$top/bench/desktop_session.sh" "$build/bench/startup_bench" "$runs" \
    "Tarvik Demo" "$build/app/TarvikProject" \
    "Bare Text Window" "$build/bench/bare_text_window" \
    "Tarvik Demo" "XDG_CURRENT_DESKTOP=MATE $build/app/TarvikProject" \
    >"$tmp/startup_desktop.txt" 2>"$tmp/startup_desktop.err" || {
    cat "$tmp/startup_desktop.err" >&2
    exit 1
  }
  # An edit box at its bound, and at the lengths around it for the notes.
  "$build/bench/edit_bound_bench" 32767 >"$tmp/edit.txt"
  "$build/bench/edit_bound_bench" >"$tmp/edit_sweep.txt"
  # A paste into the entry from another program, a whole box against ten digits.
  "$build/bench/entry_paste_bench" 15 >"$tmp/paste.txt"
)
pids+=("$(cat "$tmp/openbox.pid")")
# "median_ms M min_ms N median_peak_kib K program PROGRAM": field PROGRAM KEY [FILE]
field() {
  awk -v p="$1" -v k="$2" '{ at = index($0, " program "); if (at && substr($0, at + 9) == p)
    for (i = 1; i < NF; i++) if ($i == k) { print $(i + 1); exit } }' "${3:-$tmp/startup.txt}"
}
app_ms=$(field "$build/app/TarvikProject" median_ms); bare_ms=$(field "$build/bench/bare_window" median_ms)
app_kib=$(field "$build/app/TarvikProject" median_peak_kib); bare_kib=$(field "$build/bench/bare_window" median_peak_kib)
text_ms=$(field "$build/bench/bare_text_window" median_ms); text_kib=$(field "$build/bench/bare_text_window" median_peak_kib)
app_cpu=$(field "$build/app/TarvikProject" median_cpu_ms); text_cpu=$(field "$build/bench/bare_text_window" median_cpu_ms)
desk="$tmp/startup_desktop.txt"
d_app_cpu=$(field "$build/app/TarvikProject" median_cpu_ms "$desk"); d_text_cpu=$(field "$build/bench/bare_text_window" median_cpu_ms "$desk")
d_app_ms=$(field "$build/app/TarvikProject" median_ms "$desk"); d_app_kib=$(field "$build/app/TarvikProject" median_peak_kib "$desk")
d_text_ms=$(field "$build/bench/bare_text_window" median_ms "$desk"); d_text_kib=$(field "$build/bench/bare_text_window" median_peak_kib "$desk")
d_mate_ms=$(field "XDG_CURRENT_DESKTOP=MATE $build/app/TarvikProject" median_ms "$desk")
d_mate_kib=$(field "XDG_CURRENT_DESKTOP=MATE $build/app/TarvikProject" median_peak_kib "$desk")

# "length N set S ms type T ms copy C ms growth G KiB"
edit_ms=$(awk '{ m = $4; if ($7 > m) m = $7; if ($10 > m) m = $10; print m }' "$tmp/edit.txt")
edit_kib=$(awk '{ print $13 }' "$tmp/edit.txt")
# "length N median M ms" for ten digits, then for the whole box
paste_short_ms=$(awk '$1 == "length" && $2 == 10 { print $4 }' "$tmp/paste.txt")
paste_whole_ms=$(awk '$1 == "length" && $2 != 10 { print $4 }' "$tmp/paste.txt")
paste_whole_len=$(awk '$1 == "length" && $2 != 10 { print $2 }' "$tmp/paste.txt")

mark() { awk -v v="$1" -v g="$2" -v dir="$3" 'BEGIN { if (v == "") { print "not measured"; exit } ok = dir == "ge" ? v + 0 >= g : v + 0 <= g; print ok ? "met" : "**missed**" }'; }
r_parse=$(ratio "$parse" "$strtold"); r_format=$(ratio "$format" "$snprintf"); r_tochars=$(ratio "$format" "$tochars")
r_read=$(ratio "$rb_ms" "$wc_ms"); r_start=$(ratio "$app_ms" "$bare_ms"); r_mem=$(ratio "$app_kib" "$bare_kib")
r_paste=$(ratio "$paste_whole_ms" "$paste_short_ms")
r_start_text=$(ratio "$app_ms" "$text_ms"); r_mem_text=$(ratio "$app_kib" "$text_kib")
r_d_start=$(ratio "$d_app_ms" "$d_text_ms"); r_d_mem=$(ratio "$d_app_kib" "$d_text_kib")
r_d_mate=$(ratio "$d_mate_ms" "$d_text_ms"); r_d_mate_mem=$(ratio "$d_mate_kib" "$d_text_kib")
r_cpu=$(ratio "$app_cpu" "$text_cpu"); r_d_cpu=$(ratio "$d_app_cpu" "$d_text_cpu")

{
  echo "<!-- bench:begin (written by scripts/bench.sh; edit outside the markers) -->"
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"
  echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r),"
  echo "$(c++ --version | head -n1), load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."
  echo
  echo "| What | Ours | Yardstick | Ratio | Goal | |"
  echo "|---|---|---|---|---|---|"
  echo "| ParseNumber, 10^6 texts | $parse M/s | strtold_l (C locale) $strtold M/s | ${r_parse}× | ≥ 1.5× | $(mark "$r_parse" 1.5 ge) |"
  echo "| FormatNumber, 10^6 doubles | $format M/s | snprintf(\"%.15Lg\") $snprintf M/s | ${r_format}× | ≥ 2× | $(mark "$r_format" 2 ge) |"
  echo "| FormatNumber, 10^6 doubles | $format M/s | std::to_chars shortest $tochars M/s | ${r_tochars}× | reference | |"
  echo "| Read Back, ${mib} MiB file | $rb_ms ms | wc -l $wc_ms ms | ${r_read}× the time | ≤ 1.5× | $(mark "$r_read" 1.5 le) |"
  echo "| Read Back, peak memory growth | $rb_growth KiB | | | ≤ 16384 KiB | $(mark "$rb_growth" 16384 le) |"
  echo "| Start to mapped window (median of $runs) | $app_ms ms | bare Qt window with one label $text_ms ms | ${r_start_text}× the time | ≤ 1.05× | $(mark "$r_start_text" 1.05 le) |"
  echo "| Start-up peak memory (median) | $app_kib KiB | bare Qt window with one label $text_kib KiB | ${r_mem_text}× | ≤ 1.05× | $(mark "$r_mem_text" 1.05 le) |"
  echo "| Start to mapped window in a GNOME-like session with a screen reader (median of $runs) | $d_app_ms ms | bare Qt window with one label $d_text_ms ms | ${r_d_start}× the time | ≤ 1.10× | $(mark "$r_d_start" 1.10 le) |"
  echo "| Start-up peak memory in a GNOME-like session with a screen reader (median) | $d_app_kib KiB | bare Qt window with one label $d_text_kib KiB | ${r_d_mem}× | ≤ 1.10× | $(mark "$r_d_mem" 1.10 le) |"
  echo "| Edit box at its bound, 32767 characters: slowest of set, type, copy | $edit_ms ms | | | ≤ 100 ms | $(mark "$edit_ms" 100 le) |"
  echo "| Paste of a whole entry ($paste_whole_len digits) from another program, end to end (median of 15) | $paste_whole_ms ms | paste of 10 digits $paste_short_ms ms | ${r_paste}× the time | ≤ 1.5× | $(mark "$r_paste" 1.5 le) |"
  echo "| Edit box at its bound: peak memory growth | $edit_kib KiB | | | ≤ 65536 KiB | $(mark "$edit_kib" 65536 le) |"
  echo "| Start to mapped window (median of $runs) | $app_ms ms | bare Qt window without text $bare_ms ms | ${r_start}× the time | reference | |"
  echo "| Start-up peak memory (median) | $app_kib KiB | bare Qt window without text $bare_kib KiB | ${r_mem}× | reference | |"
  echo "| Start-up processor time, user and system (median) | $app_cpu ms | bare Qt window with one label $text_cpu ms | ${r_cpu}× | reference | |"
  echo "| Start-up processor time in the GNOME-like session (median) | $d_app_cpu ms | bare Qt window with one label $d_text_cpu ms | ${r_d_cpu}× | reference | |"
  echo "| Start to mapped window in the same session, GNOME's settings not read (XDG_CURRENT_DESKTOP=MATE) | $d_mate_ms ms | bare Qt window with one label $d_text_ms ms | ${r_d_mate}× the time | reference | |"
  echo "| Start-up peak memory in the same session, GNOME's settings not read | $d_mate_kib KiB | bare Qt window with one label $d_text_kib KiB | ${r_d_mate_mem}× | reference | |"
  echo "<!-- bench:end -->"
} >"$tmp/table.md"

if grep -q '<!-- bench:begin' "$doc" 2>/dev/null; then
  awk -v table="$tmp/table.md" '
    /<!-- bench:begin/ { while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- bench:end/ { skip = 0; next }
    !skip { print }' "$doc" >"$tmp/doc.md"
  cat "$tmp/doc.md" >"$doc"
else
  mkdir -p "$(dirname "$doc")"
  { echo "# Performance"; echo; cat "$tmp/table.md"
echo "== edit box lengths (for the notes)"
cat "$tmp/edit_sweep.txt"; } >"$doc"
fi
cat "$tmp/table.md"
echo "== edit box lengths (for the notes)"
cat "$tmp/edit_sweep.txt"
