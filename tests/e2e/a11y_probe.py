#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads and drives a running program through the accessibility tree, as a screen reader
does: AT-SPI through pyatspi. Run it with Debian's own Python (python3-pyatspi).

Usage: a11y_probe.py PID COMMAND [ARGS...]

  dump                        every object of the program, one a line:
                              ROLE<TAB>NAME<TAB>STATES (space-separated)
  has ROLE NAME [STATE...]    an object of that role and name with every STATE; a STATE
                              written !STATE must be absent. ROLE is the role's constant
                              as pyatspi names it, without ROLE_ (push_button, label, text):
                              the role itself is compared, not its name, which the
                              releases spell differently ("push button", "button")
  text NAME [ROLE]            the contents of the object's text interface (of the object
                              of that role, where a label has the same name)
  focus ROLE NAME             gives the object of that role and name the keyboard focus (its
                              component's grabFocus), as a keyboard user does without a pointer
  extents ROLE NAME           the object's place and size on the screen: "X Y WIDTH HEIGHT"
                              (natively on Wayland, where no client knows its place, the
                              places are relative to the window)
  count ROLE [STATE...]       how many objects of that role have every STATE (!STATE: absent)
  key NAME                    the key binding of the object's press action, as the
                              program gives it ("" where it has none)
  apps                        every application of the process on the bus, one a line:
                              NAME<TAB>CHILDREN (a toolkit's bridge each puts one there)
  press NAME [EVENT=NAME...]  does the press action of the object so named; with EVENT=NAME
                              pairs, listens for those events first and waits until each has
                              come from an object of that name (at the moment of the event)

Exit status: 0 done or found, 1 not found (the program not in the tree yet, no such object,
an event that did not come), 2 a usage error.
"""

import sys

import pyatspi
from gi.repository import GLib

EVENT_TIMEOUT_MS = 20000
# Time for the program to hear of the new listeners before the press: it learns of them
# from the registry's signal, asynchronously.
LISTENER_SETTLE_MS = 500


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def states(node):
    return sorted(s.value_nick for s in node.getState().getStates())


def has_states(node, wanted):
    have = set(states(node))
    return all((w[1:] not in have) if w.startswith("!") else (w in have) for w in wanted)


class UsageError(Exception):
    pass


def role_of(name):
    role = getattr(pyatspi, "ROLE_" + name.upper(), None)
    if not isinstance(role, pyatspi.Role):
        raise UsageError(f"no role {name!r}")
    return role


def find(app, name, role=None):
    for node in walk(app):
        if node.name == name and (role is None or node.getRole() == role):
            return node
    return None


def press_action(app, name):
    """The action interface of the object so named and the index of its press action."""
    target = find(app, name)
    if target is None:
        print(f"no object named {name!r}", file=sys.stderr)
        return None, None
    action = target.queryAction()
    index = next((i for i in range(action.nActions) if action.getName(i).lower() == "press"), None)
    if index is None:
        print(f"{name!r} has no press action", file=sys.stderr)
    return action, index


def key_binding(app, name):
    action, index = press_action(app, name)
    if index is None:
        return 1
    print(action.getKeyBinding(index))
    return 0


def press(app, name, expected):
    action, index = press_action(app, name)
    if index is None:
        return 1
    if not expected:
        return 0 if action.doAction(index) else 1

    pending = list(expected)
    seen = []
    loop = GLib.MainLoop()

    def on_event(event):
        try:
            source = event.source.name
        except Exception:  # an object that is already gone
            return
        seen.append(f"{event.type}={source}")
        for item in pending:
            event_type, source_name = item.split("=", 1)
            if str(event.type).startswith(event_type) and source == source_name:
                pending.remove(item)
                break
        if not pending:
            loop.quit()

    def do_press():
        action.doAction(index)
        return False

    types = sorted({item.split("=", 1)[0] for item in expected})
    pyatspi.Registry.registerEventListener(on_event, *types)
    GLib.timeout_add(LISTENER_SETTLE_MS, do_press)
    GLib.timeout_add(EVENT_TIMEOUT_MS, loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_event, *types)
    if pending:
        print(f"events that did not come: {pending}; seen: {seen}", file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    pid, command, args = int(argv[1]), argv[2], argv[3:]
    app = application(pid)
    if app is None:
        print(f"no application with process id {pid} in the accessibility tree", file=sys.stderr)
        return 1
    if command == "dump" and not args:
        for node in walk(app):
            print(f"{node.getRoleName()}\t{node.name}\t{' '.join(states(node))}")
        return 0
    if command == "has" and len(args) >= 2:
        role = role_of(args[0])
        name, wanted = args[1], args[2:]
        for node in walk(app):
            if node.getRole() == role and node.name == name and has_states(node, wanted):
                return 0
        return 1
    if command == "text" and len(args) in (1, 2):
        node = find(app, args[0], role_of(args[1]) if len(args) == 2 else None)
        if node is None:
            return 1
        text = node.queryText()
        print(text.getText(0, text.characterCount))
        return 0
    if command == "focus" and len(args) == 2:
        node = find(app, args[1], role_of(args[0]))
        if node is None:
            return 1
        return 0 if node.queryComponent().grabFocus() else 1
    if command == "extents" and len(args) == 2:
        node = find(app, args[1], role_of(args[0]))
        if node is None:
            return 1
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"{box.x} {box.y} {box.width} {box.height}")
        return 0
    if command == "count" and args:
        role = role_of(args[0])
        print(sum(1 for node in walk(app) if node.getRole() == role and has_states(node, args[1:])))
        return 0
    if command == "key" and len(args) == 1:
        return key_binding(app, args[0])
    if command == "press" and args:
        return press(app, args[0], args[1:])
    if command == "apps" and not args:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            other = desktop.getChildAtIndex(i)
            if other is not None and other.get_process_id() == pid:
                print(f"{other.name}\t{other.childCount}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except UsageError as error:
        print(error, file=sys.stderr)
        sys.exit(2)
    except Exception as error:  # the bus or the program went away, or does not answer yet
        print(f"AT-SPI: {error}", file=sys.stderr)
        sys.exit(1)
