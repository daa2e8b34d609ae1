# SPDX-License-Identifier: MIT
"""The program's controls as a screen reader reaches them: AT-SPI through pyatspi (Debian's
python3-pyatspi). The application is found by its process id, a control by its accessible
name (and role, where a label has the same name): presses go through its Action interface,
its text through the Text interface, and where a user's real click or typing is what the
test is about, the pointer goes to the middle of the control's extents on the screen.

pyatspi keeps the address of the accessibility bus that it first reached: import this module
once the test's own bus is up (the desktop fixture does)."""

import pyatspi

from .wait import wait_until


def role(name):
    """A role by pyatspi's constant without ROLE_ (push_button, label, text): the role itself
    is compared, not its name, which the releases spell differently."""
    return getattr(pyatspi, "ROLE_" + name.upper())


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def states(node):
    return {s.value_nick for s in node.getState().getStates()}


class Application:
    """The program's tree, found by its pid; x11 makes the real clicks."""

    def __init__(self, pid, x11, timeout=60):
        self.pid, self.x11 = pid, x11
        self.root = wait_until(self._find_root, timeout,
                               f"the application of pid {pid} in the accessibility tree")

    def _find_root(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def find(self, name, role_name=None):
        """The first object of that name (and role); None when there is none."""
        wanted = role(role_name) if role_name else None
        for node in walk(self.root):
            if node.name == name and (wanted is None or node.getRole() == wanted):
                return node
        return None

    def control(self, name, role_name=None, timeout=30):
        return wait_until(lambda: self.find(name, role_name), timeout,
                          f"a control named {name!r}" + (f" ({role_name})" if role_name else ""))

    def press(self, name, role_name=None):
        """The control's press (or click) action. Qt answers once the action's handler has
        returned: a press that opens a modal box returns only when the box closes, so such a
        control gets a real click instead."""
        action = self.control(name, role_name).queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        index = next((i for i, n in enumerate(names) if n in ("press", "click")), None)
        assert index is not None, f"{name!r} has no press action (it has {names})"
        assert action.doAction(index), f"the press action of {name!r} failed"

    def text(self, name, role_name="text"):
        """The contents of the control's Text interface."""
        text = self.control(name, role_name).queryText()
        return text.getText(0, text.characterCount)

    def extents(self, name, role_name=None):
        """(x, y, width, height) on the screen, in Qt's device-independent pixels: the
        screen's own where no QT_SCALE_FACTOR is set."""
        box = self.control(name, role_name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        assert box.width > 0 and box.height > 0, f"{name!r} has no place on the screen"
        return box.x, box.y, box.width, box.height

    def window_place(self):
        """(x, y) of the program's first top-level window on the screen, as extents gives
        places."""
        box = self.root.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y

    def click(self, name, role_name=None):
        """A real left click in the middle of the control, where the program draws it."""
        x, y, width, height = self.extents(name, role_name)
        self.x11.click(x + width // 2, y + height // 2)

    def has(self, name, role_name, *wanted):
        """Whether an object of that name and role has every state (!state: lacks it)."""
        node = self.find(name, role_name)
        if node is None:
            return False
        have = states(node)
        return all(w[1:] not in have if w.startswith("!") else w in have for w in wanted)

    def texts(self):
        """The names and texts of every object, for finding what a box says."""
        seen = []
        for node in walk(self.root):
            seen.append(node.name)
            try:
                text = node.queryText()
                seen.append(text.getText(0, text.characterCount))
            except NotImplementedError:
                pass
        return seen
