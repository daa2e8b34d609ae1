#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the window under GNOME's and KDE's compositors (mutter, kwin_wayland), through
# Xwayland and natively. Outside CI these tests report themselves as skipped where the
# compositors are not installed; here their packages are (60-desktops.packages), so a
# skipped test fails the stage.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"
cd "$build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --output-on-failure -L compositor --no-tests=error | tee "$log"
if grep -q 'Skipped' "$log"; then
  echo "FAIL: compositor tests were skipped although their packages are installed" >&2
  exit 1
fi
