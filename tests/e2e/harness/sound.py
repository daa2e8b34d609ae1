# SPDX-License-Identifier: MIT
"""The X server's bells, counted: tarvik_bell_watch (a helper of the build) prints a line for
every bell that rings, in the server's order. "No second bell" is a count, never a wait for a
time: after the bells expected, a known bell (a refused key that rings once) is rung, and the
count must then be exactly one more."""

import os
import subprocess

from .wait import reads, wait_until


class Bells:
    def __init__(self, desktop):
        watch = os.path.join(os.environ["TARVIK_BUILD_DIR"], "tests/helpers/tarvik_bell_watch")
        self.log = desktop.tmp / "bells"
        desktop.processes.start([watch], env=desktop.env, stdout=open(self.log, "wb"),
                                stderr=subprocess.STDOUT)
        wait_until(lambda: "ready" in self.log.read_text().split(), 15, "the bell watch")

    def count(self):
        return self.log.read_text().split().count("bell")

    def expect(self, want, what, known_bell):
        """Waits for `want` bells, then rings known_bell (which returns once the program has
        handled it, and rings exactly one bell) and sees exactly want + 1: a bell more of
        what went before would have rung ahead of the known one."""
        wait_until(reads(self.count, lambda n: n >= want), 15, f"{what}: {want} bells")
        known_bell()
        got = wait_until(reads(self.count, lambda n: n >= want + 1), 15,
                         f"{what}: the known bell after {want}")
        assert got == want + 1, f"{what}: {got - 1} bells, expected {want}"
