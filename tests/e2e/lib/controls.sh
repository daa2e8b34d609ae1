# SPDX-License-Identifier: MIT
# The places of the main window's controls, one table for every test that clicks them (and
# for the package stage of CI, which sources lib.sh). A click lands in the middle of a
# control, as a user's does.
#
#   e2e_control_box NAME          # "LEFT TOP WIDTH HEIGHT" of a control in the window's
#                                 # client area
#   e2e_control_centre NAME [SCALE]
#                                 # "X Y" of its middle; with QT_SCALE_FACTOR's SCALE, in the
#                                 # pixels of that scale
#   e2e_click_control "$win" NAME # a left click in its middle
#   e2e_control_at VAR NAME       # the array VAR set to "X Y" of its middle
#
# NAME is the control's accessible name, as a screen reader (and e2e_a11y) finds it: the
# caption where it has one. Where the AT-SPI bus is up, e2e_click_accessible finds
# the place through the program itself instead (a11y.sh).

# NAME|LEFT TOP WIDTH HEIGHT at the scale of 1, as the window's own layout gives them
# (tests/helpers/control_places.cpp prints them from it), read once on first use.
E2E_CONTROLS=()

e2e_read_controls() {
  ((${#E2E_CONTROLS[@]} > 0)) && return 0
  local places="${TARVIK_BUILD_DIR:-}/tests/helpers/tarvik_control_places"
  [[ -x "$places" ]] || e2e_fail "no $places: build the tests first (TARVIK_BUILD_DIR is the build tree)"
  mapfile -t E2E_CONTROLS < <("$places")
  ((${#E2E_CONTROLS[@]} > 0)) || e2e_fail "$places printed no control"
}

e2e_control_box() {
  local row
  e2e_read_controls
  for row in "${E2E_CONTROLS[@]}"; do
    [[ "${row%%|*}" == "$1" ]] && echo "${row#*|}" && return 0
  done
  e2e_fail "no control named '$1' in the window's layout"
}

e2e_control_centre() {
  local box
  box=$(e2e_control_box "$1") || exit 1
  local left top width height
  read -r left top width height <<<"$box"
  awk -v x=$((left + width / 2)) -v y=$((top + height / 2)) -v s="${2:-1}" \
    'BEGIN { printf "%g %g\n", x * s, y * s }'
}

e2e_click_control() {
  local at
  at=$(e2e_control_centre "$2") || exit 1
  # Unquoted: X and Y.
  # shellcheck disable=SC2086
  e2e_click "$1" $at
}

# Sets the array VAR to "X Y" of the middle of control NAME, for e2e_click and its kin.
e2e_control_at() {
  local -n e2e_control_var=$1
  local at
  at=$(e2e_control_centre "$2") || exit 1
  read -ra e2e_control_var <<<"$at"
}
