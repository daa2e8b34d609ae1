#!/usr/bin/env bash
# Installs what building and testing the program needs (Debian 12 or 13), then configures
# and builds it. Safe to run again: a ready machine installs nothing and rebuilds only what
# changed. Usage: scripts/setup.sh [cmake build targets...]
# With CI=true it also installs what the extra checks of scripts/ci.d need (each stage
# lists its packages in a file NAME.packages beside it, one a line).
#
# An entry "a|b" is a package that the releases name differently: any of them installed is
# enough; otherwise the first one that the package archive has is installed.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"

packages=(
  # compiler and build
  g++ make cmake pkg-config
  # toolkit and tests
  qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev libx11-dev
  # the window's font and the locales the program and its tests use
  fonts-liberation2 fontconfig locales locales-all
  # a private X server for tests and screenshots, and the tools that drive it
  xvfb xauth openbox xdotool xclip x11-utils imagemagick
  # the desktop's regional formats: GIO for GNOME's setting, and the real services and
  # clients the tests drive (a session bus, dconf, GNOME's schemas, KDE's config writer)
  libglib2.0-dev dbus dconf-service dconf-gsettings-backend gsettings-desktop-schemas
  # (KDE Frameworks 6's kwriteconfig6 where the release has it, else 5's kwriteconfig5)
  libglib2.0-bin 'libkf6config-bin|libkf5config-bin'
  # the accessibility bus and the screen readers' client library, for the tests; Qt's
  # private headers, with which the widget tests switch accessibility on offscreen
  at-spi2-core python3-pyatspi qt6-base-private-dev
  # a Wayland compositor for the tests (sway, run headless, with Xwayland), Qt's Wayland
  # platform, the tools that type into it and fill its clipboard, and xhost to let the
  # tests onto its X server
  sway xwayland qt6-wayland wtype wl-clipboard x11-xserver-utils
  # the system's own tools that set and read ACLs and extended attributes, with which the
  # tests check what Save keeps of a file
  acl attr
)

if [ "${CI:-}" = true ]; then
  for list in "$top"/scripts/ci.d/*.packages; do
    [ -e "$list" ] || continue
    while read -r p _; do
      case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
    done <"$list"
  done
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
# The first of the alternatives "a|b|..." that the archive has (after apt-get update).
in_archive() {
  local p
  for p in ${1//|/ }; do
    if [[ "$(apt-cache policy "$p" 2>/dev/null)" == *'Candidate: '[^\(]* ]]; then
      echo "$p"
      return
    fi
  done
  echo "None of $1 is in the package archive" >&2
  return 1
}

missing=()
for entry in "${packages[@]}"; do
  have=false
  for p in ${entry//|/ }; do
    if installed "$p"; then have=true; fi
  done
  $have || missing+=("$entry")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These packages are missing and sudo is not available: ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  chosen=()
  for entry in "${missing[@]}"; do
    if [[ "$entry" == *'|'* ]]; then chosen+=("$(in_archive "$entry")"); else chosen+=("$entry"); fi
  done
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${chosen[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)" ${1:+--target "$@"}
