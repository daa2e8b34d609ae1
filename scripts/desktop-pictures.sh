#!/bin/bash
# SPDX-License-Identifier: MIT
# Pictures of the window on GNOME and on KDE Plasma, in light and dark, for the README:
# the compositor tests run once for each desktop and colour scheme and leave them behind.
#
#   scripts/desktop-pictures.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR defaults to build/, OUT_DIR to docs/desktops/. Needs the packages of the CI
# stage 60-desktops (mutter, kwin-wayland, kwin-style-breeze, kde-style-breeze) and those of
# the end-to-end tests. GNOME's pictures are taken through Xwayland (mutter alone has no
# screenshot interface); KDE's through KWin's own.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$top/docs/desktops}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export TARVIK_EXE="$build/app/TarvikProject" TARVIK_SOURCE_DIR="$top" TARVIK_BUILD_DIR="$build"
export TARVIK_PICTURES_DIR="$out"
for desktop in gnome kde; do
  for scheme in light dark; do
    TARVIK_PICTURES_SCHEME=$scheme bash "$top/tests/e2e/compositor.sh" "$desktop" xwayland
    [[ -s "$out/$desktop-$scheme.png" ]] || { echo "no picture $out/$desktop-$scheme.png" >&2; exit 1; }
    echo "Picture: $out/$desktop-$scheme.png"
  done
done
