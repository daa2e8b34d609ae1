# SPDX-License-Identifier: MIT
"""The decimal symbol in force, as the number entry takes it: its key filter lets a comma in
only when the comma is the symbol, so "1,5" typed into the emptied entry reads "1,5" under
the comma and "15" under the point."""

from .wait import equals, reads, wait_until

ENTRY = "Enter a Number"


def symbol_in_force(tree, x11):
    tree.click(ENTRY, "text")
    x11.key("End", "shift+Home", "BackSpace")
    wait_until(equals(lambda: tree.text(ENTRY), ""), 15, "the entry emptied")
    x11.type("1,5")
    typed = wait_until(reads(lambda: tree.text(ENTRY), lambda text: text in ("1,5", "15")), 15,
                       "the entry after typing 1,5 (1,5 or 15)")
    return "," if typed == "1,5" else "."


def wait_symbol(tree, x11, want, what, timeout=30):
    """Waits until the symbol `want` is in force; fails naming `what` and the one in force."""
    wait_until(reads(lambda: symbol_in_force(tree, x11), lambda got: got == want), timeout,
               f"{what}: {want!r} in force")
