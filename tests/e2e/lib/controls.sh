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
# caption where it has one. Where the accessibility bus is up, e2e_click_accessible finds
# the place through the program itself instead (a11y.sh).

# NAME|LEFT TOP WIDTH HEIGHT at the scale of 1. The window lays the controls out in its
# group boxes; these are the boxes' offsets added in: GroupBox1 at 3,8, GroupBox2 at 3,73,
# GroupBox3 at 3,138, GroupBox4 at 3,187, GroupBox5 at 3,237, GroupBox6 at 3,296.
E2E_CONTROLS=(
  "The decimal Symbol is the |74 26 148 15"
  "Read|11 42 55 20"
  "Exit|5 351 78 25"
  "comma|19 94 30 30"
  "point|66 94 30 30"
  "User|116 94 60 30"
  "User Value|192 99 64 23"
  "Enter a Number|11 154 108 25"
  "Convert to . String|152 153 121 25"
  "Save|91 203 75 25"
  "Open File|199 203 75 25"
  "Read Back|195 258 83 25"
  "First number read from file|11 257 80 23"
  "Second number read from file|105 257 80 23"
  "Sum|147 316 101 23"
  "ADD|19 317 68 22"
  "Info|203 352 78 25"
)

e2e_control_box() {
  local row
  for row in "${E2E_CONTROLS[@]}"; do
    [[ "${row%%|*}" == "$1" ]] && echo "${row#*|}" && return 0
  done
  e2e_fail "no control named '$1' in controls.sh"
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
