# SPDX-License-Identifier: MIT
"""The end-to-end tests' harness: the real program on a private desktop, driven as a screen
reader and a keyboard user drive it.

  wait.py     one wait for every expectation (wait_until)
  session.py  the private desktop: Xvfb with openbox, a session bus, the accessibility bus
  x11.py      windows, keys and the pointer on that X server (xdotool, xprop, xclip)
  program.py  the program, in a work folder of its own, and what it wrote
  atspi.py    the program's controls by their accessible names (pyatspi)
  symbol.py   the decimal symbol in force, as the number entry takes it
  sound.py    the X server's bells, counted
"""
