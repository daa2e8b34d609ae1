#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the window under GNOME's and KDE's compositors (mutter, kwin_wayland), through
# Xwayland and natively, and under the window managers and settings daemons of Xfce, MATE,
# Cinnamon and LXQt, with Qt's GTK 3 platform theme installed as apt installs it by default.
# Outside CI these tests report themselves as skipped where the desktops' packages are not
# installed; here they are (60-desktops.packages), so a skipped test fails the stage.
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
