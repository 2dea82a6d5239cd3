#!/usr/bin/python3
"""Reads the accessibility tree of the running window through AT-SPI, as a screen reader
does, and reports every interactive control that has no name.

Run it inside a D-Bus session with the AT-SPI bus up and the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; scripts/atspi-check.sh does all of that under Xvfb.

Usage: scripts/atspi-tree.py [APPLICATION_NAME] [--dump]
Exit status: 0 when every interactive control is named, 1 otherwise, 2 when the
application is not on the bus.
"""
import sys
import time

import pyatspi

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_MENU, pyatspi.ROLE_PAGE_TAB,
}
# Rows of a list or table are the list's content, named by their text.
CONTAINERS = {pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE}


def find_application(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower() == name.lower():
                return app
        time.sleep(0.5)
    return None


def walk(node, depth, counts, unnamed, dump):
    try:
        role = node.getRole()
        name = node.name or ""
        states = node.getState()
    except Exception:  # a node that went away while being read
        return
    if dump:
        print("  " * depth + f"{node.getRoleName()}: {name!r}")
    # Scroll bars and the like are the toolkit's own parts.
    if role in INTERACTIVE and states.contains(pyatspi.STATE_SHOWING):
        counts[node.getRoleName()] = counts.get(node.getRoleName(), 0) + 1
        if not name.strip():
            unnamed.append(f"{node.getRoleName()} under {node.parent.getRoleName()} {node.parent.name!r}")
    if role in CONTAINERS:
        return
    for child in node:
        if child is not None:
            walk(child, depth + 1, counts, unnamed, dump)


def main():
    name = next((a for a in sys.argv[1:] if not a.startswith("--")), "dorvane")
    dump = "--dump" in sys.argv
    app = find_application(name)
    if app is None:
        print(f"atspi-tree: no application {name!r} on the accessibility bus")
        return 2
    counts, unnamed = {}, []
    for window in app:
        print(f"window: {window.getRoleName()} {window.name!r}")
        walk(window, 1, counts, unnamed, dump)
    print("interactive controls shown:", ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    for line in unnamed:
        print("unnamed:", line)
    print(f"{sum(counts.values())} interactive, {len(unnamed)} without a name")
    return 1 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
