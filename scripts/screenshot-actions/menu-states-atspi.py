#!/usr/bin/env python3
"""Reads the Layers menu through the accessibility bus, as a screen reader
does, with the menus closed: Layers > Duplicate, then Layer Mask > Hide All
are run through their accessible actions, and the mask items' enabled
states are printed after each step. Then the panes' controls are looked
up on the bus by name. Needs a session bus in
DBUS_SESSION_BUS_ADDRESS and the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; uses gdbus alone (no pyatspi)."""
import re
import subprocess
import sys
import time

STATE_ENABLED = 8  # AT-SPI state bit numbers
STATE_SENSITIVE = 24


def gdbus(address, dest, path, method, *args, timeout=5):
    cmd = ["gdbus", "call", "--timeout", str(timeout), "--address", address, "--dest", dest,
           "--object-path", path, "--method", method, *args]
    return subprocess.run(cmd, capture_output=True, text=True).stdout.strip()


def children(address, node):
    out = gdbus(address, *node, "org.a11y.atspi.Accessible.GetChildren")
    return re.findall(r"\('([^']+)', (?:objectpath )?'([^']+)'\)", out)


def name(address, node):
    out = gdbus(address, *node, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name")
    m = re.search(r"<'(.*)'>", out)
    return m.group(1) if m else ""


def enabled(address, node):
    out = gdbus(address, *node, "org.a11y.atspi.Accessible.GetState")
    words = [int(w) for w in re.findall(r"\d+", out.replace("uint32", ""))]
    if len(words) < 2:
        return None
    bits = words[0] | (words[1] << 32)
    return bool(bits & (1 << STATE_ENABLED)) and bool(bits & (1 << STATE_SENSITIVE))


def find(address, node, path_names):
    """The node reached by following children named path_names in turn,
    searching each level breadth first from node."""
    for wanted in path_names:
        queue, seen, found = [node], set(), None
        while queue and not found:
            current = queue.pop(0)
            for child in children(address, current):
                if child in seen:
                    continue
                seen.add(child)
                if name(address, child) == wanted:
                    found = child
                    break
                queue.append(child)
            if len(seen) > 4000:
                break
        if not found:
            return None
        node = found
    return node


def main():
    session = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                              "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                             capture_output=True, text=True).stdout
    m = re.search(r"'([^']+)'", session)
    if not m:
        print("no accessibility bus")
        return 1
    address = m.group(1)
    app = None
    for _ in range(20):
        for child in children(address, ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")):
            if name(address, child).lower() == "lumarbo":
                app = child
        if app:
            break
        time.sleep(0.5)
    if not app:
        print("the program is not on the accessibility bus")
        return 1
    layers = find(address, app, ["Layers"])
    mask = find(address, layers, ["Layer Mask"]) if layers else None
    if not mask:
        print("no Layers > Layer Mask menu")
        return 1
    items = {n: find(address, mask, [n]) for n in ("Hide All", "Delete Mask")}
    duplicate = find(address, layers, ["Duplicate"])

    def report(step):
        states = ", ".join(f"{n}: {'enabled' if enabled(address, node) else 'disabled'}"
                           for n, node in items.items())
        print(f"{step}: {states}")

    report("background layer")
    gdbus(address, *duplicate, "org.a11y.atspi.Action.DoAction", "0")
    time.sleep(1)
    report("after Layers > Duplicate")
    gdbus(address, *items["Hide All"], "org.a11y.atspi.Action.DoAction", "0")
    time.sleep(1)
    report("after Layer Mask > Hide All")

    # The panes' controls that carried their text only as a tip, found on
    # the bus by the names a screen reader reads.
    wanted = ["New Layer", "Delete Layer", "Opacity", "Opacity Slider", "Zoom In", "Zoom Out",
              "Set Color Mode", "Switch Colors", "Red"]
    queue, seen, names = [app], set(), set()
    while queue and len(seen) < 3000:
        for child in children(address, queue.pop(0)):
            if child not in seen:
                seen.add(child)
                names.add(name(address, child))
                queue.append(child)
    print("named on the bus: " + ", ".join(n for n in wanted if n in names))
    print("missing: " + (", ".join(n for n in wanted if n not in names) or "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
