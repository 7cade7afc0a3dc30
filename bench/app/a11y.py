"""Finds the station cards on the screen through the accessibility tree (AT-SPI).

A card is an accessible button whose name starts with the station's name ("Olvani Pop, LIVE ...").
The app only joins the accessibility bus when asked to, so the benchmark starts it once with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 to learn where the cards are and measures in later starts
without it: the bridge would add its own work to every change the app makes.
"""

import time


def _walk(node, depth=0):
    yield node
    if depth > 40:
        return
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is not None:
            yield from _walk(child, depth + 1)


def locate_cards(station_names, app_name="olvani-fm", timeout=30.0):
    """Screen rectangles (x, y, w, h) of the cards, by station name, once all are on screen."""
    import pyatspi

    deadline = time.monotonic() + timeout
    found = {}
    while time.monotonic() < deadline:
        found = {}
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [a for a in desktop if a is not None and a.name == app_name]
            for app in apps:
                for node in _walk(app):
                    try:
                        if node.getRole() != pyatspi.ROLE_PUSH_BUTTON:
                            continue
                        name = node.name or ""
                        station = next((s for s in station_names if name.startswith(s + ",")),
                                       None)
                        if station is None or station in found:
                            continue
                        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    except Exception:
                        continue
                    if e.width > 0 and e.height > 0:
                        found[station] = (e.x, e.y, e.width, e.height)
        except Exception:
            pass
        if len(found) == len(station_names):
            return found
        time.sleep(0.3)
    missing = [s for s in station_names if s not in found]
    raise RuntimeError(f"cards not found through AT-SPI: {', '.join(missing)}")


def _app_nodes(app_name):
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == app_name:
            yield from _walk(app)


def locate_named(names, app_name="olvani-fm", timeout=30.0):
    """Screen rectangles (x, y, w, h) of the controls with these accessible names (text fields
    and buttons, not their labels), once all are on screen."""
    import pyatspi

    roles = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}
    deadline = time.monotonic() + timeout
    found = {}
    while time.monotonic() < deadline:
        found = {}
        try:
            for node in _app_nodes(app_name):
                try:
                    if node.name in names and node.name not in found and node.getRole() in roles:
                        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                        if e.width > 0 and e.height > 0:
                            found[node.name] = (e.x, e.y, e.width, e.height)
                except Exception:
                    continue
        except Exception:
            pass
        if len(found) == len(names):
            return found
        time.sleep(0.3)
    missing = [n for n in names if n not in found]
    raise RuntimeError(f"controls not found through AT-SPI: {', '.join(missing)}")


def has_node_starting(prefix, app_name="olvani-fm"):
    """Whether the app's tree holds a node whose accessible name starts with prefix."""
    try:
        for node in _app_nodes(app_name):
            try:
                if (node.name or "").startswith(prefix):
                    return True
            except Exception:
                continue
    except Exception:
        pass
    return False
