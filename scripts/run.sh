#!/usr/bin/env bash
# Builds the program and starts it. Without a display it starts it on a private X server,
# saves a screenshot of its window, closes it and says where the picture is.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"

"$top/scripts/setup.sh" TarvikProject

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/TarvikProject"
fi

echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Starting the program on a private X server to take a screenshot instead."
exec "$top/scripts/screenshot.sh" "$build" "$build/screenshot.png"
