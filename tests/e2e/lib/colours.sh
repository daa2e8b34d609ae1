# SPDX-License-Identifier: MIT
# The colours and pictures of a window:
#
#   e2e_client_shot WIN FILE      # the picture of a window's client area (xwd through import)
#   e2e_wait_colour WIN X Y R,G,B WHAT [SECONDS]
#                                 # waits until the client pixel X Y shows R,G,B, or fails
#                                 # naming WHAT
#   e2e_text_contrast FILE X Y W H
#                                 # the contrast ratio of the text in the box against its
#                                 # background (tests/e2e/pixels.py)
#   e2e_expect_contrast WIN X Y W H MIN WHAT
#                                 # fails unless the text in that box of the window's client
#                                 # area has at least the contrast MIN
#   e2e_wait_background WIN R,G,B WHAT [SECONDS]
#                                 # waits until the window's most common colour is R,G,B
#   e2e_expect_window_contrast WIN MIN WHAT
#                                 # fails unless the text in the window's whole client area
#                                 # has at least the contrast MIN against its background
#   e2e_expect_edges WIN MIN R,G,B CONTROL...
#                                 # fails unless each control (named as in e2e_control_box)
#                                 # shows at least MIN of its four edges at 3:1 against the
#                                 # face R,G,B
#   e2e_check_picture FILE X Y SIZE SCALE LEFT TOP RIGHT BOTTOM
#                                 # a raised speed button's picture at a scale: only face, ink
#                                 # and their blends, ink only within its shape

e2e_client_shot() {
  import -window "$1" "$2" 2>/dev/null || e2e_fail "cannot take a picture of window $1"
}

e2e_pixels() {
  /usr/bin/python3 "$E2E_DIR/pixels.py" "$@"
}

e2e_colour_shows() {
  e2e_client_shot "$1" "$E2E_TMP/colour.png"
  E2E_LAST_COLOUR=$(e2e_pixel "$E2E_TMP/colour.png" "$2" "$3")
  [[ "$E2E_LAST_COLOUR" == "$4" ]]
}

e2e_wait_colour() {
  local win=$1 x=$2 y=$3 want=$4 what=$5 timeout=${6:-30}
  e2e_wait_until "$timeout" e2e_colour_shows "$win" "$x" "$y" "$want" ||
    e2e_fail "$what: the window shows $E2E_LAST_COLOUR at $x,$y, expected $want within ${timeout}s"
}

e2e_background_is() {
  e2e_client_shot "$1" "$E2E_TMP/background.png"
  E2E_LAST_COLOUR=$(e2e_pixels background "$E2E_TMP/background.png")
  [[ "$E2E_LAST_COLOUR" == "$2" ]]
}

e2e_wait_background() {
  local win=$1 want=$2 what=$3 timeout=${4:-30}
  e2e_wait_until "$timeout" e2e_background_is "$win" "$want" ||
    e2e_fail "$what: the window's background is $E2E_LAST_COLOUR, expected $want within ${timeout}s"
}

e2e_expect_window_contrast() {
  local w h
  read -r _ _ w h <<<"$(e2e_geometry "$1")"
  e2e_expect_contrast "$1" 0 0 "$w" "$h" "$2" "$3"
}

e2e_text_contrast() {
  e2e_pixels contrast "$@"
}

e2e_expect_contrast() {
  local win=$1 x=$2 y=$3 w=$4 h=$5 min=$6 what=$7 got
  e2e_client_shot "$win" "$E2E_TMP/contrast.png"
  got=$(e2e_text_contrast "$E2E_TMP/contrast.png" "$x" "$y" "$w" "$h") || e2e_fail "$what: cannot measure"
  awk -v got="$got" -v min="$min" 'BEGIN { exit !(got >= min) }' ||
    e2e_fail "$what: the text's contrast is $got:1, expected at least $min:1"
}

e2e_expect_edges() {
  local win=$1 min=$2 face=$3 name got x y w h
  shift 3
  e2e_client_shot "$win" "$E2E_TMP/edges.png"
  for name in "$@"; do
    read -r x y w h <<<"$(e2e_control_box "$name")"
    got=$(e2e_pixels edges "$E2E_TMP/edges.png" "$x" "$y" "$w" "$h" "$face") ||
      e2e_fail "cannot measure the edges of $name"
    ((${got##* } >= min)) || e2e_fail "the edges of $name against $face: $got; expected $min at 3:1"
  done
}

e2e_check_picture() {
  e2e_pixels picture "$@" || e2e_fail "the picture of the button at $2,$3 at the scale $5"
}
