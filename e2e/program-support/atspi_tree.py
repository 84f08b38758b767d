"""Reads a program's accessibility tree over AT-SPI, for the desktop tests.

  atspi_tree.py PID dump              every node with a role of interest, as JSON lines
  atspi_tree.py PID act ROLE NAME     does the first action of the node with that role and name

A node line is {"role", "name", "states", "value"}; the program is found by its process id.
Runs under Debian's own Python (python3-pyatspi).
"""
import json
import sys

import pyatspi

STATES = {
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_SHOWING: "showing",
}


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:
            continue


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def describe(node):
    states = node.getState()
    value = None
    try:
        text = node.queryValue()
        value = text.currentValue
    except Exception:
        pass
    return {
        "role": node.getRoleName(),
        "name": node.name or "",
        "states": [label for state, label in STATES.items() if states.contains(state)],
        "value": value,
    }


def nodes(pid):
    for app in find_app(pid):
        yield from walk(app)


def main():
    pid = int(sys.argv[1])
    command = sys.argv[2]
    if command == "dump":
        for node in nodes(pid):
            print(json.dumps(describe(node)))
        return 0
    if command == "act":
        role, name = sys.argv[3], sys.argv[4]
        for node in nodes(pid):
            if node.getRoleName() == role and node.name == name:
                action = node.queryAction()
                print(json.dumps({"action": action.getName(0), "done": bool(action.doAction(0))}))
                return 0
        print(json.dumps({"error": f"no {role} named {name}"}))
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
