#!/usr/bin/python3
"""A small screen-reader stand-in for the accessibility tests.

Listens on the accessibility bus and, on every focus change and every
selection inside a menu, reads the object's name, role and states the way a
screen reader does. Writes one line per event to the file named on the
command line:
    FOCUS<TAB>role<TAB>name
    SELECTED<TAB>role<TAB>name
and "READY" once it listens. Runs until it is terminated.

With --walk PID FILE it instead connects once, reads the whole accessible tree
of the application with that process id the way a screen reader's review mode
does (name, description, role, states and children of every object), writes
"WALKED<TAB>objects" (or "FAILED<TAB>reason") and exits.
"""
import sys

import pyatspi

# A list of thousands of rows is not read whole by a reader either.
MAX_OBJECTS = 20000


def walk(pid, path):
    with open(path, "w", buffering=1) as report:
        desktop = pyatspi.Registry.getDesktop(0)
        application = None
        for index in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(index)
            try:
                if candidate is not None and candidate.get_process_id() == pid:
                    application = candidate
                    break
            except Exception:  # another application gone meanwhile
                continue
        if application is None:
            report.write("FAILED\tno application with that process id\n")
            return
        seen = 0
        pending = [application]
        while pending and seen < MAX_OBJECTS:
            node = pending.pop()
            seen += 1
            try:
                _ = (node.name, node.description, node.getRoleName(), node.getIndexInParent())
                node.getState().getStates()
                node.getAttributes()
                node.getRelationSet()
                count = node.childCount
            except Exception:  # an object gone meanwhile: a reader skips it too
                continue
            for index in reversed(range(count)):
                try:
                    child = node.getChildAtIndex(index)
                except Exception:
                    continue
                if child is not None:
                    pending.append(child)
        report.write(f"WALKED\t{seen}\n")
        print(f"walked {seen} objects", file=sys.stderr)


if len(sys.argv) == 4 and sys.argv[1] == "--walk":
    walk(int(sys.argv[2]), sys.argv[3])
    sys.exit(0)

out = open(sys.argv[1], "w", buffering=1)


def on_focus(event):
    if not event.detail1:  # focus lost, not gained
        return
    try:
        source = event.source
        states = source.getState()
        if not states.contains(pyatspi.STATE_FOCUSED):
            return
        role = source.getRoleName()
        name = source.name or ""
        out.write(f"FOCUS\t{role}\t{name}\n")
    except Exception as error:  # a widget gone meanwhile: a reader skips it too
        out.write(f"GONE\t{error}\n")


def on_selected(event):
    if not event.detail1:
        return
    try:
        source = event.source
        out.write(f"SELECTED\t{source.getRoleName()}\t{source.name or ''}\n")
    except Exception as error:
        out.write(f"GONE\t{error}\n")


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_selected, "object:state-changed:selected")
out.write("READY\n")
pyatspi.Registry.start()
