#!/bin/bash
# SPDX-License-Identifier: MIT
# Pictures of the window on GNOME and on KDE Plasma, as their Wayland sessions start it, at
# the scales of 1 and 2, in light and dark, for the README: the nested-compositor tests
# (tests/e2e/desktop_scale.sh) run once for each and leave them behind.
#
#   scripts/desktop-pictures.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR defaults to build/, OUT_DIR to docs/desktops/. Needs the packages of the CI
# stage 60-desktops (mutter, kwin-wayland, kwin-style-breeze, kde-style-breeze) and those of
# the end-to-end tests. Each picture is the compositor's output as the X server it is nested
# in shows it (import -window root), cut to the window with a margin: title bars included,
# at the screen's own pixels.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$top/docs/desktops}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export TARVIK_EXE="$build/app/TarvikProject" TARVIK_SOURCE_DIR="$top" TARVIK_BUILD_DIR="$build"
export TARVIK_PICTURES_DIR="$out"
for desktop in gnome kde; do
  for scale in 1 2; do
    for scheme in light dark; do
      picture="$out/$desktop-$scheme-${scale}x.png"
      TARVIK_PICTURES_SCHEME=$scheme bash "$top/tests/e2e/desktop_scale.sh" "$desktop" "$scale"
      [[ -s "$picture" ]] || { echo "no picture $picture" >&2; exit 1; }
      echo "Picture: $picture"
    done
  done
done
