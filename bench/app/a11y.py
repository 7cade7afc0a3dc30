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
