# SPDX-License-Identifier: MIT
"""Fixtures of the end-to-end tests in Python: the real program on a private desktop.

  desktop   (one for a test file) Xvfb with openbox, a session bus and the accessibility
            bus (none where the file sets BUSES = False), in a temp folder with its own HOME
            and XDG folders; everything it starts ends with the file
  x11       windows, keys, clicks and the clipboard on that X server
  start     starts the program (environment additions as keywords) in a work folder of its
            own and returns it; the program ends with the test
  app       the program's accessibility tree: app(program) waits until it is there

A missing tool makes the run skip (exit 77, which ctest counts as skipped), naming the
package that brings it. pyatspi keeps the first accessibility bus it reaches: run one test
file a run (as ctest does).
"""

import itertools
import os
import shutil
import signal

import pytest

from harness.session import Desktop
from harness.program import Program
from harness.x11 import X11

SKIP = 77
TOOLS = {"Xvfb": "xvfb", "openbox": "openbox", "xdotool": "xdotool", "xprop": "x11-utils",
         "xwininfo": "x11-utils", "xclip": "xclip", "dbus-daemon": "dbus",
         "gdbus": "libglib2.0-bin", "convert": "imagemagick"}


def pytest_configure(config):
    # Ended from outside (ctest's time-out, a hang-up), the run still ends what it started:
    # TERM and HUP interrupt it as Ctrl+C does, and pytest tears the fixtures down.
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.default_int_handler)
    # pyatspi calls libatspi's older names: not this project's to change.
    config.addinivalue_line("filterwarnings", "ignore::DeprecationWarning:pyatspi")


def pytest_sessionstart(session):
    missing = sorted({package for tool, package in TOOLS.items() if not shutil.which(tool)})
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    if not os.access("/usr/libexec/at-spi-bus-launcher", os.X_OK):
        missing.append("at-spi2-core")
    if missing:
        pytest.exit(f"Skipped: the Debian packages {' '.join(missing)} are not installed "
                    "(bash scripts/test.sh installs them)", returncode=SKIP)


@pytest.fixture(scope="module")
def desktop(request):
    desk = Desktop()
    try:
        desk.start_x()
        if getattr(request.module, "BUSES", True):
            desk.start_session_bus()
            desk.start_a11y_bus()
        # pyatspi in this process reaches the test's buses, never the machine's.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            os.environ[key] = desk.env[key]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        yield desk
    finally:
        desk.close(keep=bool(os.environ.get("E2E_KEEP")))


@pytest.fixture(scope="module")
def x11(desktop):
    return X11(desktop)


_runs = itertools.count(1)


@pytest.fixture
def start(desktop):
    started = []

    def start_program(**env):
        program = Program(desktop, desktop.tmp / f"program{next(_runs)}", **env)
        started.append(program)
        return program

    yield start_program
    for program in started:
        desktop.processes.stop(program.process)


@pytest.fixture
def app(x11):
    from harness.atspi import Application  # after the desktop's buses are up

    return lambda program: Application(program.pid, x11)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_call(item):
    outcome = yield
    if outcome.excinfo is None:
        return
    desk = item.funcargs.get("desktop")
    if desk is None:
        return
    for err in sorted(desk.tmp.glob("program*/program.err")):
        text = err.read_text(errors="replace")
        if text:
            print(f"--- {err.parent.name}'s standard error:\n{text[:4000]}")
