"""Prints the accessible tree of the program with the given pid, as a screen
reader sees it through AT-SPI: one JSON object per line with the role, the
name, the text (for headings and labels), and whether it is selected,
focused or a dialog's default button."""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_NODES = 20000
TEXT_ROLES = {"heading", "label", "static", "paragraph", "section"}


def walk(node, depth, out):
    if node is None or len(out) >= MAX_NODES or depth > 80:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        states = node.get_state_set()
        item = {"role": role, "name": name, "depth": depth}
        if states.contains(Atspi.StateType.SELECTED):
            item["selected"] = True
        if states.contains(Atspi.StateType.FOCUSED):
            item["focused"] = True
        if states.contains(Atspi.StateType.IS_DEFAULT):
            item["default"] = True
        if role in TEXT_ROLES:
            text = node.get_text_iface()
            if text is not None:
                item["text"] = text.get_text(0, min(text.get_character_count(), 500))
        out.append(item)
        for i in range(node.get_child_count()):
            walk(node.get_child_at_index(i), depth + 1, out)
    except Exception as e:  # a node that went away while it was read
        out.append({"role": "error", "name": str(e), "depth": depth})


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        out = []
        walk(app, 0, out)
        for item in out:
            print(json.dumps(item))
        return
    print(json.dumps({"role": "missing", "name": "no application with pid %d" % pid, "depth": 0}))


main()
