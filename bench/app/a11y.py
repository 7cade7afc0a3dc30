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


# The app's name on the accessibility bus: its id; builds from before the id named it after
# the binary, so that a benchmark of an older build beside a newer one finds both.
APP_NAMES = ("de.olvani.OlvaniFM", "olvani-fm")


def _app_nodes(app_names):
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name in app_names:
            yield from _walk(app)


def _locate(keys, key_of, what, app_names, timeout):
    """Screen rectangles (x, y, w, h) by key, once every key is on screen; key_of(node) gives a
    node's key or None."""
    import pyatspi

    deadline = time.monotonic() + timeout
    found = {}
    while time.monotonic() < deadline:
        found = {}
        try:
            for node in _app_nodes(app_names):
                try:
                    key = key_of(node)
                    if key is None or key in found:
                        continue
                    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                except Exception:
                    continue
                if e.width > 0 and e.height > 0:
                    found[key] = (e.x, e.y, e.width, e.height)
        except Exception:
            pass
        if len(found) == len(keys):
            return found
        time.sleep(0.3)
    missing = [k for k in keys if k not in found]
    raise RuntimeError(f"{what} not found through AT-SPI: {', '.join(missing)}")


def locate_cards(station_names, app_names=APP_NAMES, timeout=30.0):
    """Screen rectangles of the station cards, by station name."""
    import pyatspi

    def key_of(node):
        if node.getRole() != pyatspi.ROLE_PUSH_BUTTON:
            return None
        name = node.name or ""
        return next((s for s in station_names if name.startswith(s + ",")), None)

    return _locate(station_names, key_of, "cards", app_names, timeout)


def locate_named(names, app_names=APP_NAMES, timeout=30.0):
    """Screen rectangles of the controls with these accessible names (text fields and buttons,
    not their labels)."""
    import pyatspi

    roles = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}

    def key_of(node):
        return node.name if node.name in names and node.getRole() in roles else None

    return _locate(names, key_of, "controls", app_names, timeout)


def has_node_starting(prefix, app_names=APP_NAMES):
    """Whether the app's tree holds a node whose accessible name starts with prefix."""
    try:
        for node in _app_nodes(app_names):
            try:
                if (node.name or "").startswith(prefix):
                    return True
            except Exception:
                continue
    except Exception:
        pass
    return False
