#!/usr/bin/python3
"""A small screen-reader stand-in for the accessibility tests.

Listens on the accessibility bus and, on every focus change and every
selection inside a menu, reads the object's name, role and states the way a
screen reader does. Writes one line per event to the file named on the
command line:
    FOCUS<TAB>role<TAB>name
    SELECTED<TAB>role<TAB>name
and "READY" once it listens. Runs until it is terminated.
"""
import sys

import pyatspi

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
