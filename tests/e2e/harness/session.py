# SPDX-License-Identifier: MIT
"""The private desktop of a test run: a temp folder with its own HOME and XDG folders, an X
server (Xvfb, which picks a free display itself) with openbox, a session bus (a dbus-daemon
of its own) and the accessibility bus (at-spi-bus-launcher, switched on as a screen reader
does). Nothing of the machine's own desktop session leaks in.

Every process started here runs in a process group of its own, and the group ends whole
with the run: a daemon's children (the launcher's bus, the registry it starts) go with it.
"""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from .wait import wait_until

A11Y_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# The variables that would let the machine's own session in.
FOREIGN = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "SESSION_MANAGER",
           "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_SESSION_TYPE",
           "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP")


class Processes:
    """Processes that end with the test, each the leader of a process group of its own."""

    def __init__(self):
        self._started = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self._started.append(process)
        return process

    def stop(self, process):
        """TERM to the process's group, KILL after five seconds."""
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline and _group_alive(process.pid):
                process.poll()
                time.sleep(0.05)
            if not _group_alive(process.pid):
                break
        process.wait()

    def stop_all(self):
        while self._started:
            self.stop(self._started.pop())


def _group_alive(pgid):
    # A leader that has ended counts until it is reaped: stop() polls it.
    try:
        os.killpg(pgid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _read_line(stream, timeout, what):
    """One line from a pipe of a starting daemon, within timeout seconds."""
    ready, _, _ = select.select([stream], [], [], timeout)
    line = stream.readline().strip() if ready else ""
    if not line:
        raise AssertionError(f"{what} did not start within {timeout}s")
    return line


class Desktop:
    """The temp folder, the environment for every process of the test, and the servers."""

    def __init__(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="tarvik-e2e."))
        self.processes = Processes()
        home = self.tmp / "home"
        self.env = {k: v for k, v in os.environ.items() if k not in FOREIGN}
        self.env.update(
            HOME=str(home),
            XDG_CONFIG_HOME=str(home / ".config"),
            XDG_CACHE_HOME=str(home / ".cache"),
            XDG_DATA_HOME=str(home / ".local/share"),
            XDG_RUNTIME_DIR=str(self.tmp / "runtime"),
            DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.tmp}/no-bus",
        )
        for key in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            Path(self.env[key]).mkdir(parents=True, exist_ok=True)
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)

    def log(self, name):
        return open(self.tmp / f"{name}.log", "wb")

    def run(self, *argv, check=True):
        """A short tool run on this desktop; its standard output."""
        return subprocess.run(argv, env=self.env, check=check, capture_output=True,
                              text=True, timeout=30).stdout

    def start_x(self, window_manager=True):
        """Xvfb at 1024x768x24, with openbox unless the test brings its own window manager."""
        read_end, write_end = os.pipe()
        self.processes.start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_end,), stdout=self.log("xvfb"),
            stderr=subprocess.STDOUT, env=self.env)
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            self.env["DISPLAY"] = ":" + _read_line(displayfd, 30, "Xvfb")
        if window_manager:
            self.processes.start(["openbox", "--sm-disable"], stdout=self.log("openbox"),
                                 stderr=subprocess.STDOUT, env=self.env)
            wait_until(lambda: "window id" in self.run(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), 30,
                f"openbox running on {self.env['DISPLAY']}")

    def start_session_bus(self):
        """A dbus-daemon of the test's own, which starts its services (dconf) with the test's
        HOME and XDG folders."""
        daemon = self.processes.start(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=self.log("session-bus"), env=self.env, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(daemon.stdout, 30, "the session bus")

    def bus_has_name(self, name):
        reply = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                         "--object-path", "/org/freedesktop/DBus", "--method",
                         "org.freedesktop.DBus.NameHasOwner", name, check=False)
        return "true" in reply

    def start_a11y_bus(self):
        """The AT-SPI bus, switched on: org.a11y.Status IsEnabled set to true, as a screen
        reader does. The program reads the switch when it starts: start it afterwards."""
        if not os.access(A11Y_LAUNCHER, os.X_OK):
            raise AssertionError(f"{A11Y_LAUNCHER} is missing (package at-spi2-core)")
        self.processes.start([A11Y_LAUNCHER, "--launch-immediately"],
                             stdout=self.log("at-spi-bus-launcher"), stderr=subprocess.STDOUT,
                             env=self.env)
        wait_until(lambda: self.bus_has_name("org.a11y.Bus"), 30, "the accessibility bus")
        prop = ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                "/org/a11y/bus", "--method"]
        self.run(*prop, "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                 "<true>")
        got = self.run(*prop, "org.freedesktop.DBus.Properties.Get", "org.a11y.Status",
                       "IsEnabled").strip()
        assert got == "(<true>,)", f"org.a11y.Status IsEnabled: got {got!r}"

    def close(self, keep=False):
        self.processes.stop_all()
        if not keep:
            shutil.rmtree(self.tmp, ignore_errors=True)
