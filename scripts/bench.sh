#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark of bench/ on a build of its own (build-bench/, RelWithDebInfo like
# the program) and writes the measured table, with the ratios of the same run, into
# docs/performance.md between its "bench:begin" and "bench:end" markers. Run it by hand on a
# quiet machine; CI only builds the benchmarks. Takes about ten minutes and 1 GiB of
# temporary disk space. The start-up run in a session with Qt's GTK 3 platform theme uses
# the installed plugin, or one unpacked into the temporary folder from the package that
# `apt-get download` fetches (nothing is installed; see docs/performance.md).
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
  readback_vs_wc_bench bare_window bare_text_window plain_form startup_bench edit_bound_bench entry_paste_bench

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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b + 0 > 0) printf "%.2f", a / b }'; }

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
# Qt's GTK 3 platform theme (qt6-gtk-platformtheme, which libqt6gui6 recommends): with it every
# Qt program on a GTK-based desktop loads GTK 3. Where Qt has it installed, the session with it
# uses it as it is; otherwise the package is fetched with `apt-get download` and unpacked into
# the temporary folder, and only that session's programs find it, through QT_PLUGIN_PATH.
# Nothing is installed or removed on the machine; without the package (no network, another
# Qt) the rows say "not measured".
gtk_plugins=""
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo "/usr/lib/$(c++ -dumpmachine)/qt6/plugins")
if [ -e "$qt_plugins/platformthemes/libqgtk3.so" ]; then
  gtk_plugins="$qt_plugins"
elif (cd "$tmp" && apt-get download qt6-gtk-platformtheme >/dev/null 2>&1) &&
  dpkg-deb -x "$tmp"/qt6-gtk-platformtheme_*.deb "$tmp/gtk"; then
  found=$(find "$tmp/gtk" -name libqgtk3.so -path '*/platformthemes/*' | head -n1)
  if [ -n "$found" ] && ! ldd "$found" | grep -q 'not found'; then gtk_plugins=$(dirname "$(dirname "$found")"); fi
fi
[ -n "$gtk_plugins" ] || echo "bench.sh: no GTK 3 platform theme for Qt; its rows are not measured" >&2
exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
display=":$(head -n1 "$tmp/displayfd")"
app="$build/app/TarvikProject"; form="$build/bench/plain_form"; text="$build/bench/bare_text_window"
(
  cd "$tmp/work"
  export DISPLAY="$display" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/runtime"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_PLUGIN_PATH SESSION_MANAGER
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus"
  openbox >"$tmp/openbox.log" 2>&1 &
  echo $! >"$tmp/openbox.pid"
  sleep 1
  # The program against the plain form with the same controls (the goal), and the bare
  # windows as references; all four take turns.
  "$build/bench/startup_bench" "$runs" "Tarvik Demo" "$app" "Plain Form" "$form" \
    "Bare Text Window" "$text" "Bare Window" "$build/bench/bare_window" >"$tmp/startup.txt"
  # The same in a session like a GNOME desktop's with a screen reader on; the program and the
  # form also as on a desktop whose settings the program does not read (Qt treats MATE as it
  # treats GNOME), which shows what reading GNOME's settings costs.
  echo "== start-up in a desktop session (${runs} launches each)" >&2
  bash "$top/bench/desktop_session.sh" "$build/bench/startup_bench" "$runs" \
    "Tarvik Demo" "$app" "Plain Form" "$form" "Bare Text Window" "$text" \
    "Tarvik Demo" "XDG_CURRENT_DESKTOP=MATE $app" "Plain Form" "XDG_CURRENT_DESKTOP=MATE $form" \
    >"$tmp/startup_desktop.txt" 2>"$tmp/startup_desktop.err" || {
    cat "$tmp/startup_desktop.err" >&2
    exit 1
  }
  # And with Qt's GTK 3 platform theme, as a Debian GNOME desktop has it.
  if [ -n "$gtk_plugins" ]; then
    echo "== start-up in a desktop session with the GTK 3 platform theme (${runs} launches each)" >&2
    bash "$top/bench/desktop_session.sh" "$build/bench/startup_bench" "$runs" \
      "Tarvik Demo" "QT_PLUGIN_PATH=$gtk_plugins $app" "Plain Form" "QT_PLUGIN_PATH=$gtk_plugins $form" \
      >"$tmp/startup_gtk.txt" 2>"$tmp/startup_gtk.err" || {
      cat "$tmp/startup_gtk.err" >&2
      exit 1
    }
  else
    : >"$tmp/startup_gtk.txt"
  fi
  # An edit box at its bound, and at the lengths around it for the notes.
  "$build/bench/edit_bound_bench" 32767 >"$tmp/edit.txt"
  "$build/bench/edit_bound_bench" >"$tmp/edit_sweep.txt"
  # A paste into the entry from another program, a whole box against ten digits.
  "$build/bench/entry_paste_bench" 15 >"$tmp/paste.txt"
)
pids+=("$(cat "$tmp/openbox.pid")")
# "median_ms M ... median_pss_kib P median_rss_kib R program PROGRAM": field PROGRAM KEY [FILE]
field() {
  awk -v p="$1" -v k="$2" '{ at = index($0, " program "); if (at && substr($0, at + 9) == p)
    for (i = 1; i < NF; i++) if ($i == k) { print $(i + 1); exit } }' "${3:-$tmp/startup.txt}"
}
desk="$tmp/startup_desktop.txt"; gtk="$tmp/startup_gtk.txt"
mate="XDG_CURRENT_DESKTOP=MATE "; with_gtk="QT_PLUGIN_PATH=$gtk_plugins "
# s_KEY_WHO for the four sessions: x (plain X11), d (GNOME-like), m (MATE), g (GTK 3 theme).
for key in ms cpu_ms pss_kib rss_kib; do
  for who in app form text bare; do
    case $who in app) p=$app ;; form) p=$form ;; text) p=$text ;; bare) p=$build/bench/bare_window ;; esac
    printf -v "x_${key}_$who" %s "$(field "$p" "median_$key")"
    printf -v "d_${key}_$who" %s "$(field "$p" "median_$key" "$desk")"
    printf -v "m_${key}_$who" %s "$(field "$mate$p" "median_$key" "$desk")"
    printf -v "g_${key}_$who" %s "$(field "$with_gtk$p" "median_$key" "$gtk")"
  done
done
app_kib=$(field "$app" median_peak_kib); text_kib=$(field "$text" median_peak_kib)
bare_kib=$(field "$build/bench/bare_window" median_peak_kib)

# "length N set S ms type T ms copy C ms growth G KiB"
edit_ms=$(awk '{ m = $4; if ($7 > m) m = $7; if ($10 > m) m = $10; print m }' "$tmp/edit.txt")
edit_kib=$(awk '{ print $13 }' "$tmp/edit.txt")
# "length N median M ms" for ten digits, then for the whole box
paste_short_ms=$(awk '$1 == "length" && $2 == 10 { print $4 }' "$tmp/paste.txt")
paste_whole_ms=$(awk '$1 == "length" && $2 != 10 { print $4 }' "$tmp/paste.txt")
paste_whole_len=$(awk '$1 == "length" && $2 != 10 { print $2 }' "$tmp/paste.txt")

mark() { awk -v v="$1" -v g="$2" -v dir="$3" 'BEGIN { if (v == "") { print "not measured"; exit } ok = dir == "ge" ? v + 0 >= g : v + 0 <= g; print ok ? "met" : "**missed**" }'; }
r_parse=$(ratio "$parse" "$strtold"); r_format=$(ratio "$format" "$snprintf"); r_tochars=$(ratio "$format" "$tochars")
r_read=$(ratio "$rb_ms" "$wc_ms")
r_paste=$(ratio "$paste_whole_ms" "$paste_short_ms")
# One start-up row: SESSION KEY WHAT YARDSTICK-WHO YARDSTICK-NAME GOAL
startup_row() {
  local s=$1 key=$2 what=$3 who=$4 name=$5 goal=$6 unit extra="" a b r
  local -n av="${s}_${key}_app" bv="${s}_${key}_$who"
  a=${av:-}; b=${bv:-}
  case $key in ms | cpu_ms) unit=ms ;; *) unit=KiB ;; esac
  if [ "$key" = pss_kib ]; then
    local -n ar="${s}_rss_kib_app" br="${s}_rss_kib_$who"
    extra=" (resident ${ar:-?})"; b_extra=" (resident ${br:-?})"
  else
    b_extra=""
  fi
  r=$(ratio "$a" "$b")
  if [ -z "$a" ]; then
    echo "| $what | not measured | $name | | $( [ "$goal" = reference ] && echo reference || echo "≤ ${goal}×") | not measured |"
  elif [ "$goal" = reference ]; then
    echo "| $what | $a $unit$extra | $name $b $unit$b_extra | ${r}× | reference | |"
  else
    echo "| $what | $a $unit$extra | $name $b $unit$b_extra | ${r}× | ≤ ${goal}× | $(mark "$r" "$goal" le) |"
  fi
}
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
  pf="plain Qt form with the same controls"
  startup_row x ms "Start to mapped window, X11 with openbox (median of $runs)" form "$pf" 1.05
  startup_row x pss_kib "Start-up PSS, X11 with openbox (median, window standing)" form "$pf" 1.05
  startup_row x cpu_ms "Start-up processor time, X11 with openbox (median)" form "$pf" reference
  startup_row d ms "Start to mapped window, GNOME-like session with a screen reader (median of $runs)" form "$pf" 1.10
  startup_row d pss_kib "Start-up PSS, GNOME-like session with a screen reader (median)" form "$pf" 1.10
  startup_row d cpu_ms "Start-up processor time, GNOME-like session with a screen reader (median)" form "$pf" reference
  startup_row g ms "Start to mapped window, the same session with Qt's GTK 3 platform theme (median of $runs)" form "$pf" 1.10
  startup_row g pss_kib "Start-up PSS, the same session with Qt's GTK 3 platform theme (median)" form "$pf" 1.10
  startup_row g cpu_ms "Start-up processor time, the same session with Qt's GTK 3 platform theme (median)" form "$pf" reference
  echo "| Edit box at its bound, 32767 characters: slowest of set, type, copy | $edit_ms ms | | | ≤ 100 ms | $(mark "$edit_ms" 100 le) |"
  echo "| Paste of a whole entry ($paste_whole_len digits) from another program, end to end (median of 15) | $paste_whole_ms ms | paste of 10 digits $paste_short_ms ms | ${r_paste}× the time | ≤ 1.5× | $(mark "$r_paste" 1.5 le) |"
  echo "| Edit box at its bound: peak memory growth | $edit_kib KiB | | | ≤ 65536 KiB | $(mark "$edit_kib" 65536 le) |"
  startup_row m ms "Start to mapped window, the GNOME-like session with XDG_CURRENT_DESKTOP=MATE: GNOME's settings not read" form "$pf (MATE too)" reference
  startup_row m pss_kib "Start-up PSS, the same session with XDG_CURRENT_DESKTOP=MATE" form "$pf (MATE too)" reference
  startup_row m cpu_ms "Start-up processor time, the same session with XDG_CURRENT_DESKTOP=MATE" form "$pf (MATE too)" reference
  startup_row x ms "Start to mapped window, X11 with openbox" text "bare Qt window with one label" reference
  startup_row x pss_kib "Start-up PSS, X11 with openbox" text "bare Qt window with one label" reference
  startup_row d ms "Start to mapped window, GNOME-like session with a screen reader" text "bare Qt window with one label" reference
  startup_row d pss_kib "Start-up PSS, GNOME-like session with a screen reader" text "bare Qt window with one label" reference
  startup_row x ms "Start to mapped window, X11 with openbox" bare "bare Qt window without text" reference
  echo "| Start-up peak resident memory, X11 with openbox (median) | $app_kib KiB | plain form $(field "$form" median_peak_kib) KiB, bare window with one label $text_kib KiB, without text $bare_kib KiB | $(ratio "$app_kib" "$(field "$form" median_peak_kib)")× the form's | reference | |"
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
