#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: builds everything a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, beside build/) and runs the whole test suite on
# it: unit, widget, shell and end-to-end tests, the real program included (CI leaves out
# the compositor tests here: they run once, in the desktops stage). Any report -
# a memory error, undefined behaviour, or a leak not named in 10-sanitizers.supp - ends the
# process that made it with a failure, and so fails its test and this stage.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_ASAN_BUILD_DIR:-$top/build-asan}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  # GCC, like the normal build: its sanitizer runtimes match the toolchain Qt was built with.
  cmake --preset sanitize -S "$top" -B "$build"
fi
cmake --build "$build" -j"$(nproc)"

# halt_on_error: the first report ends the process. detect_leaks: leaks are reports too,
# checked at exit. The exit code is one that no test expects of the program.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:detect_invalid_pointer_pairs=0"
export LSAN_OPTIONS="exitcode=86:suppressions=$top/scripts/ci.d/10-sanitizers.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
# Qt 6.8 (Debian 13) asks the desktop portal for its capabilities when the platform's
# services are made, and leaves the request's watcher allocated when the process ends
# before the answer comes (always, where no portal runs). A leak report cannot name it:
# Qt's frames stop the fast unwinder at the library. Here the request is not made, as Qt
# lets a user choose; the normal run of the suite keeps it.
export QT_NO_XDG_DESKTOP_PORTAL=1

cd "$build"
# Instrumented code runs two to three times slower: give each test room for that.
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
echo "Sanitizers: no findings"
