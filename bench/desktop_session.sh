#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a session like a GNOME desktop's with a screen reader on, on the X
# display already in DISPLAY and with the HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR the
# caller gives (private ones: the settings below are written there):
#
#   - a session bus of its own (dbus-daemon, through dbus-run-session, which ends it after);
#   - GNOME's formats setting set through the real dconf service, the way GNOME's settings
#     panel writes it: org.gnome.system.locale region 'de_DE.UTF-8';
#   - XDG_CURRENT_DESKTOP=GNOME;
#   - the AT-SPI bus switched on as Orca does: at-spi-bus-launcher started by D-Bus
#     activation, its org.a11y.Status ScreenReaderEnabled property set to true, and
#     org.gnome.desktop.interface toolkit-accessibility true (which the launcher reads into
#     IsEnabled). Qt 6 starts its AT-SPI bridge when either property is true.
#
#   bench/desktop_session.sh COMMAND [ARG...]
#
# Fails, naming what is missing, when the session could not be set up as described: a
# measurement in a session that silently lacks a part would measure something else.
set -euo pipefail

if [ "${TARVIK_IN_DESKTOP_SESSION:-}" != 1 ]; then
  for tool in dbus-run-session gsettings gdbus; do
    command -v "$tool" >/dev/null || {
      echo "desktop_session.sh: $tool is missing (packages dbus, libglib2.0-bin)" >&2
      exit 2
    }
  done
  for service in ca.desrt.dconf org.a11y.Bus; do
    [ -e "/usr/share/dbus-1/services/$service.service" ] || {
      echo "desktop_session.sh: no D-Bus service $service (packages dconf-service, at-spi2-core)" >&2
      exit 2
    }
  done
  export TARVIK_IN_DESKTOP_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
unset TARVIK_IN_DESKTOP_SESSION

# GIO's dconf backend, not the memory one that it falls back to without the module.
unset GSETTINGS_BACKEND
gsettings set org.gnome.system.locale region 'de_DE.UTF-8'
gsettings set org.gnome.desktop.interface toolkit-accessibility true
if [ "$(gsettings get org.gnome.system.locale region)" != "'de_DE.UTF-8'" ] ||
  [ ! -s "${XDG_CONFIG_HOME:-$HOME/.config}/dconf/user" ]; then
  echo "desktop_session.sh: the region did not reach dconf's database (package dconf-gsettings-backend)" >&2
  exit 2
fi

gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' >/dev/null
enabled=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Get org.a11y.Status ScreenReaderEnabled)
address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress)
if [ "$enabled" != "(<true>,)" ] || [[ "$address" != *"unix:"* ]]; then
  echo "desktop_session.sh: the accessibility bus did not come up ($enabled $address)" >&2
  exit 2
fi

export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
unset AT_SPI_BUS_ADDRESS QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
"$@"
