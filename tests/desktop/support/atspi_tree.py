#!/usr/bin/python3
"""Prints, as JSON, the accessibility tree that a screen reader reads over AT-SPI: every
application on the accessibility bus with its frames and their descendants (role, name, states).

    atspi_tree.py [--pid PID] [--max-depth N]

--pid keeps only that process's application. Prints [] when no application is registered yet
(the caller polls until the tree holds what it waits for)."""
import argparse
import json
import sys

import pyatspi

# A11y states worth reading for a control; the rest only make the dump longer.
STATES = {
    pyatspi.STATE_SHOWING: 'showing',
    pyatspi.STATE_FOCUSABLE: 'focusable',
    pyatspi.STATE_FOCUSED: 'focused',
    pyatspi.STATE_MODAL: 'modal',
    pyatspi.STATE_EDITABLE: 'editable',
    pyatspi.STATE_CHECKED: 'checked',
    pyatspi.STATE_SENSITIVE: 'sensitive',
}


def node(accessible, depth, max_depth):
    try:
        states = accessible.getState()
        entry = {
            'role': accessible.getRoleName(),
            'name': accessible.name or '',
            'states': [label for state, label in STATES.items() if states.contains(state)],
        }
        count = accessible.childCount if depth < max_depth else 0
    except Exception:  # the object went away while we read it: leave it out
        return None
    children = []
    for index in range(count):
        try:
            child = accessible.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None and (read := node(child, depth + 1, max_depth)) is not None:
            children.append(read)
    if children:
        entry['children'] = children
    return entry


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--pid', type=int)
    parser.add_argument('--max-depth', type=int, default=80)
    args = parser.parse_args()
    desktop = pyatspi.Registry.getDesktop(0)
    apps = []
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None:
            continue
        try:
            if args.pid is not None and app.get_process_id() != args.pid:
                continue
            tree = node(app, 0, args.max_depth)
        except Exception:
            continue
        if tree is not None:
            tree['pid'] = app.get_process_id()
            apps.append(tree)
    json.dump(apps, sys.stdout, ensure_ascii=False)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
