#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program and starts it. Without a display it starts it on a private X server,
# saves a screenshot of its window, closes it and says where the picture is.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$top/scripts/setup.sh" program
  exec "$build/app/TarvikProject"
fi

# Only here is a private X server needed.
TARVIK_NEED_X=1 "$top/scripts/setup.sh" program

echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Starting the program on a private X server to take a screenshot instead."
exec "$top/scripts/screenshot.sh" "$build" "$build/screenshot.png"
