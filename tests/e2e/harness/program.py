# SPDX-License-Identifier: MIT
"""The program under test: the built executable (TARVIK_EXE) started on the test's desktop in
a work folder of its own, with a recording stand-in for xdg-open first on PATH (a real one
might start an editor); what it wrote on standard output and error; how it ended."""

import os
import subprocess
from pathlib import Path

from .wait import wait_until

# Each call's arguments, one a line, then a line "--".
XDG_OPEN = """#!/bin/sh
log="{log}"
for arg in "$@"; do printf '%s\\n' "$arg"; done >>"$log"
{also}echo -- >>"$log"
"""


class Program:
    def __init__(self, desktop, folder, prepare=None, folders=(), xdg_open_also="", **env):
        """Starts the program with env's additions (None leaves a variable out), in the work folder or in the folders
        below it (entered one at a time: their path may be longer than a path can name).
        prepare(work) fills the work folder first; xdg_open_also: shell lines that the
        xdg-open stand-in runs after recording a call's arguments ($1 the first, $log
        the log)."""
        exe = os.environ.get("TARVIK_EXE", "")
        assert os.access(exe, os.X_OK), f"TARVIK_EXE must name the built program (got {exe!r})"
        self.folder = Path(folder)
        self.work = self.folder / "work"
        self.work.mkdir(parents=True)
        if prepare:
            prepare(self.work)
        bin_dir = self.folder / "bin"
        bin_dir.mkdir()
        self.xdg_open_log = self.folder / "xdg-open.log"
        (bin_dir / "xdg-open").write_text(
            XDG_OPEN.format(log=self.xdg_open_log, also=xdg_open_also))
        (bin_dir / "xdg-open").chmod(0o755)
        # A variable given as None is left out.
        self.env = {k: v for k, v in dict(desktop.env, **env).items() if v is not None}
        self.env["PATH"] = f"{bin_dir}:{self.env.get('PATH', '/usr/bin:/bin')}"
        self.out, self.err = self.folder / "program.out", self.folder / "program.err"
        self.process = desktop.processes.start(
            [exe], cwd=self.work, env=self.env, stdin=subprocess.DEVNULL,
            preexec_fn=(lambda: [os.chdir(f) for f in folders]) if folders else None,
            stdout=open(self.out, "wb"), stderr=open(self.err, "wb"))
        self.pid = self.process.pid

    def ended(self):
        return self.process.poll() is not None

    def wait_exit(self, timeout=30):
        """The exit code, once the program has ended."""
        wait_until(self.ended, timeout, "the program's end")
        return self.process.returncode

    def stderr_text(self):
        return self.err.read_text(errors="replace") if self.err.exists() else ""

    def expect_silent(self):
        out = self.out.read_text(errors="replace")
        assert not out, f"the program wrote on standard output: {out[:400]}"
        err = self.stderr_text()
        assert not err, f"the program wrote on standard error: {err[:400]}"
