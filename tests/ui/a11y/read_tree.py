#!/usr/bin/python3
"""Prints the accessibility tree of one application as a screen reader sees it
(AT-SPI), one JSON object per line: role, name, states and actions.

Usage: read_tree.py <application name> [timeout seconds]
"""
import json
import sys
import time

import pyatspi


def find_app(name, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth, out):
    if node is None or depth > 60:
        return
    try:
        states = node.getState()
        entry = {
            "role": node.getRoleName(),
            "name": node.name,
            "description": node.description,
            "states": [pyatspi.stateToString(s) for s in states.getStates()],
            "actions": [],
        }
        try:
            action = node.queryAction()
            entry["actions"] = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
        out.append(entry)
        for child in node:
            walk(child, depth + 1, out)
    except Exception as error:  # a node that vanished while we read
        out.append({"role": "error", "name": str(error), "description": "", "states": [],
                    "actions": []})


def main():
    name = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    app = find_app(name, timeout)
    if app is None:
        print(f"no application named {name!r} on the accessibility bus", file=sys.stderr)
        return 2
    out = []
    walk(app, 0, out)
    for entry in out:
        print(json.dumps(entry, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
