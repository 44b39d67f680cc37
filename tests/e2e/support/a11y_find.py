#!/usr/bin/python3
"""Finds one element of a running application through its accessibility tree (AT-SPI).

    a11y_find.py <application> <role> <name> [--nth N] [--state STATE]... [--timeout SECONDS]

Waits until the application shows the N-th (0-based, in tree order) element with
exactly this role name ("push button", "check box", "dialog" ...) and accessible
name, in every given state ("enabled", "checked" ...), then prints one JSON line:
{"x", "y", "width", "height"} on the screen and "states". Exits 1 with a message on
standard error when the deadline passes first. Reads only; the caller acts on it.
"""
import argparse
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Deep enough for the web view's document inside the window; the page nests little.
MAX_DEPTH = 60


def state_type(nick):
    """ "enabled" -> Atspi.StateType.ENABLED; an unknown name is a usage error."""
    return getattr(Atspi.StateType, nick.upper().replace("-", "_"))


def matches(node, role, name, states):
    if node.get_role_name() != role or node.get_name() != name:
        return False
    have = node.get_state_set()
    return all(have.contains(state_type(s)) for s in states)


def find(node, role, name, states, found, depth=0):
    """Appends matching nodes in tree order to found."""
    try:
        if matches(node, role, name, states):
            found.append(node)
        if depth >= MAX_DEPTH:
            return
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                find(child, role, name, states, found, depth + 1)
    except GLib.Error:
        # The page redraws while it is read; a node that went away is simply skipped.
        pass


def search(app_name, role, name, states):
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == app_name:
            find(app, role, name, states, found)
    return found


def state_names(node):
    return sorted(Atspi.StateType(s).value_nick for s in node.get_state_set().get_states())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("role")
    parser.add_argument("name")
    parser.add_argument("--nth", type=int, default=0)
    parser.add_argument("--state", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()

    deadline = time.monotonic() + args.timeout
    while True:
        try:
            found = search(args.application, args.role, args.name, args.state)
            if len(found) > args.nth:
                node = found[args.nth]
                box = node.get_extents(Atspi.CoordType.SCREEN)
                if box.width > 0 and box.height > 0:
                    print(json.dumps({"x": box.x, "y": box.y, "width": box.width, "height": box.height,
                                      "states": state_names(node)}))
                    return 0
        except GLib.Error:
            pass  # gone between the search and the read: look again
        if time.monotonic() >= deadline:
            print(f"no {args.role} {args.name!r} (#{args.nth}, states {args.state}) in {args.application} "
                  f"within {args.timeout}s", file=sys.stderr)
            return 1
        time.sleep(0.25)


if __name__ == "__main__":
    sys.exit(main())
