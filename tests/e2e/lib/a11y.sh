# SPDX-License-Identifier: MIT
# Accessibility, as a screen reader reaches the program (AT-SPI). Its session bus comes
# from desktop_bus.sh (e2e_run_in_session_bus, e2e_init_session_bus).
#
#   e2e_start_a11y_bus            # the AT-SPI bus (at-spi-bus-launcher), switched on
#                                 # as a screen reader does; before e2e_start_program
#   e2e_a11y COMMAND [ARGS...]    # the program's accessibility tree through pyatspi
#                                 # (tests/e2e/a11y_probe.py: dump, has, text, extents, press)
#   e2e_raise_error_box           # reads back a data file of no numbers and presses ADD, which
#                                 # raises the error box; E2E_BOX is its X11 window
#   e2e_click_accessible ROLE NAME
#                                 # a left click in the middle of the object of that role and
#                                 # name, where the accessibility tree places it on the screen

# The program reads the switch when it starts: start it afterwards.
e2e_start_a11y_bus() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  [[ -x "$launcher" ]] || e2e_fail "$launcher is missing (package at-spi2-core)"
  # In a process group of its own, which ends whole with the test: the launcher's bus (a
  # dbus-daemon of its own) would outlive a launcher ended alone.
  setsid "$launcher" --launch-immediately >"$E2E_TMP/at-spi-bus-launcher.log" 2>&1 &
  E2E_PIDS+=($!)
  E2E_GROUPS+=($!)
  e2e_wait_until 30 e2e_bus_has_name org.a11y.Bus || e2e_fail "the accessibility bus did not start"
  # What a screen reader does: org.a11y.Status.IsEnabled on org.a11y.Bus set to true.
  local property=(--session --dest org.a11y.Bus --object-path /org/a11y/bus
    --method org.freedesktop.DBus.Properties)
  gdbus call "${property[@]}.Set" org.a11y.Status IsEnabled '<true>' >/dev/null ||
    e2e_fail "cannot switch accessibility on"
  e2e_expect_eq "$(gdbus call "${property[@]}.Get" org.a11y.Status IsEnabled)" "(<true>,)" \
    "org.a11y.Status IsEnabled"
}

# The error box through the window's buttons: ADD on two read-back fields that are no
# numbers raises it. The press returns once the box is closed, so it runs in the background.
e2e_raise_error_box() {
  printf 'abc , def\r\n' >"$E2E_WORK/PointCommaTest.TXT"
  e2e_a11y press "Read Back" || e2e_fail "pressing 'Read Back' through its action"
  read_back() { [[ "$(e2e_a11y text "First number read from file" text)" == "abc " ]]; }
  e2e_wait_until 15 read_back || e2e_fail "Read Back did not fill the first box"
  e2e_a11y press ADD &
  E2E_PIDS+=($!)
  E2E_BOX=$(e2e_wait_window '^Tarvik Demo Program$') || exit 1
}

# Debian's own Python, which has pyatspi (the PATH's python3 may be another).
e2e_a11y() {
  /usr/bin/python3 "$E2E_DIR/a11y_probe.py" "$E2E_PID" "$@"
}


# The place comes from the program itself, so the click lands where the control is drawn
# whatever the layout; X11 only (natively on Wayland the places are relative to the window).
e2e_click_accessible() {
  local x y w h
  read -r x y w h <<<"$(e2e_a11y extents "$1" "$2")"
  [[ -n "$h" ]] && ((w > 0 && h > 0)) || e2e_fail "no $1 named '$2' with a place on the screen"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}
