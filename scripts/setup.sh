#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the program or its tests need (Debian 12 or 13), then configures and builds.
# Safe to run again: a ready machine installs nothing and rebuilds only what changed.
#
#   scripts/setup.sh program      the program alone (scripts/run.sh): compiler, CMake, Qt,
#                                 the font; and a private X server for a screenshot where
#                                 no display is available (TARVIK_NEED_X=1)
#   scripts/setup.sh tests        the program with every test and benchmark (scripts/test.sh)
#   scripts/setup.sh checks       only the tools of the first, quick CI stage (clang-format);
#                                 builds nothing
#
# With CI=true, "tests" also installs what the extra checks of scripts/ci.d need (each stage
# lists its packages in a file NAME.packages beside it, one a line).
#
# --packages-only, after the profile, installs and builds nothing (the layer check of CI
# configures a tree of its own before anything is built).
#
# An entry "a|b" is a package that the releases name differently: any of them installed is
# enough; otherwise the first one that the package archive has is installed.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${TARVIK_BUILD_DIR:-$top/build}"
profile=${1:-}
build_too=true
case "$profile:${2:-}" in
  program: | tests: | checks:) ;;
  program:--packages-only | tests:--packages-only) build_too=false ;;
  *)
    echo "usage: $0 program|tests [--packages-only] | checks" >&2
    exit 2
    ;;
esac

packages=(
  # compiler and build
  g++ make cmake pkg-config
  # Qt, GIO for the desktop's settings, xcb for what Qt's X11 platform lacks,
  # sd-bus (libsystemd) for the check of the desktop's buses at start
  qt6-base-dev libxcb1-dev libglib2.0-dev libsystemd-dev
  # libwayland-client, through which the program rings a Wayland compositor's own bell
  # and reads pastes natively on Wayland; Qt's private headers, through which Qt 6.4 gives
  # its Wayland connection (Qt 6.5 and later give it without them)
  libwayland-dev qt6-base-private-dev
  # libcanberra's header, which types the calls of the sound theme's bell (the library
  # itself is loaded at run time where installed)
  libcanberra-dev
  # the window's font
  fonts-liberation2 fontconfig
)
# A private X server, and what photographs the window on it (scripts/screenshot.sh).
x_server=(xvfb xauth openbox xdotool x11-utils imagemagick)

# What a packages list of scripts/ci.d names, one a line ("#" begins a comment).
read_list() {
  local p
  while read -r p _; do
    case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
  done <"$1"
}

if [ "$profile" = checks ]; then
  packages=()
  read_list "$top/scripts/ci.d/00-quick.packages"
elif [ "$profile" = program ]; then
  if [ "${TARVIK_NEED_X:-}" = 1 ]; then packages+=("${x_server[@]}"); fi
else
  packages+=(
    # the test libraries
    libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
    # the locales the tests use
    locales locales-all
    "${x_server[@]}" xclip
    # the system-call tracer, with which a test sees that start-up never sleeps
    strace
    # the desktop's regional formats: the real services and clients the tests drive (a
    # session bus, dconf, GNOME's schemas, KDE's config writer: KDE Frameworks 6's
    # kwriteconfig6 where the release has it, else 5's kwriteconfig5)
    dbus dconf-service dconf-gsettings-backend gsettings-desktop-schemas libglib2.0-bin
    'libkf6config-bin|libkf5config-bin'
    # the AT-SPI bus, the screen readers' client library (pyatspi) and pytest, with which the
    # end-to-end tests drive the program as a screen reader does (Qt's private headers, with
    # which the widget tests switch accessibility on offscreen, are among the program's
    # packages above)
    at-spi2-core python3-pyatspi python3-pytest
    # a Wayland compositor for the tests (sway, run headless, with Xwayland), Qt's Wayland
    # platform, the tools that type into it and fill its clipboard, and xhost to let the
    # tests onto its X server
    sway xwayland qt6-wayland wtype wl-clipboard x11-xserver-utils
    # a sound server of the tests' own (PulseAudio, with pactl to count its sounds) and
    # libcanberra's backend for it, which play the native Wayland beep
    pulseaudio pulseaudio-utils libcanberra0 libcanberra-pulse sound-theme-freedesktop
    # the system's own tools that set and read ACLs and extended attributes, with which the
    # tests check what Save keeps of a file
    acl attr
  )
fi

if [ "$profile" = tests ] && [ "${CI:-}" = true ]; then
  for list in "$top"/scripts/ci.d/*.packages; do
    [ -e "$list" ] || continue
    read_list "$list"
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

if [ "$profile" = checks ] || ! $build_too; then exit 0; fi

# The program alone configures a tree without tests only where none is configured yet, and
# builds just the program; the tests' configuration turns tests on in any tree.
if [ "$profile" = program ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake --preset program -S "$top" -B "$build"
  cmake --build "$build" -j"$(nproc)" --target TarvikProject
else
  # Continuous integration makes compiler warnings errors.
  preset=dev
  if [ "${CI:-}" = true ]; then preset=ci; fi
  if ! grep -qs '^TARVIK_BUILD_TESTS:BOOL=ON$' "$build/CMakeCache.txt" ||
    { [ "$preset" = ci ] && ! grep -qs '^TARVIK_WARNINGS_AS_ERRORS:BOOL=ON$' "$build/CMakeCache.txt"; }; then
    cmake --preset "$preset" -S "$top" -B "$build"
  fi
  cmake --build "$build" -j"$(nproc)"
fi
