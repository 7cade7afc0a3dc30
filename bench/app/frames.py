"""Frames as they reach the screen: X DAMAGE events on the app's window, timed on arrival.

The app's renderer puts each frame onto its window as one or more rectangles; the X server
reports every rectangle as a DamageNotify. Rectangles that arrive within a few milliseconds of
each other belong to one frame. The gaps between frames are what the eye sees as stutter.
A frame of a moving sheet or dial repaints a wide rectangle; the small effects that go on
around it (a glow, a pulsing dot) repaint narrow ones, so frames can be told apart by width.
"""

import threading
import time

from Xlib import display
from Xlib.ext import damage

SAME_FRAME = 0.004  # rectangles closer than this belong to one frame


class FrameRecorder:
    """Records the arrival time of every frame on one window while started."""

    def __init__(self, wid):
        self.d = display.Display()
        if not self.d.has_extension("DAMAGE"):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.d.damage_query_version()
        self.window = self.d.create_resource_object("window", int(wid))
        self._damage = self.window.damage_create(damage.DamageReportRawRectangles)
        self.d.flush()
        self._times = []
        self._rects = []  # (arrival, (x, y, width, height) in the window)
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        while True:
            try:
                event = self.d.next_event()
            except Exception:  # the connection closed
                return
            area = getattr(event, "area", None)
            rect = (area.x, area.y, area.width, area.height) if area else (0, 0, 0, 0)
            with self._lock:
                self._times.append((time.monotonic(), rect[2]))
                self._rects.append((self._times[-1][0], rect))

    def mark(self):
        """Forget what came so far; returns the time from which frames count."""
        with self._lock:
            self._times.clear()
            self._rects.clear()
        return time.monotonic()

    def frames(self, since=0.0, until=float("inf"), min_width=0):
        """Arrival times of the frames between two moments (monotonic) that repainted a
        rectangle at least `min_width` pixels wide."""
        with self._lock:
            rects = [(t, w) for t, w in self._times if since <= t <= until]
        groups = []
        for t, w in rects:
            if not groups or t - groups[-1][1] > SAME_FRAME:
                groups.append([t, t, w])
            else:
                groups[-1][1] = t
                groups[-1][2] = max(groups[-1][2], w)
        return [g[0] for g in groups if g[2] >= min_width]

    def frame_rects(self, since=0.0, until=float("inf")):
        """The rectangles of each frame between two moments (monotonic), one list per frame."""
        with self._lock:
            rects = [(t, r) for t, r in self._rects if since <= t <= until]
        frames = []
        last = None
        for t, r in rects:
            if last is None or t - last > SAME_FRAME:
                frames.append([])
            frames[-1].append(r)
            last = t
        return frames

    def close(self):
        try:
            self.d.damage_destroy(self._damage)
            self.d.close()
        except Exception:
            pass


REST = 0.15  # no frame for this long: the motion has ended


def motion(frames):
    """The frames of one motion: from the first frame up to the first pause of REST (after
    which only the slow effects around it repaint)."""
    out = frames[:1]
    for t in frames[1:]:
        if t - out[-1] >= REST:
            break
        out.append(t)
    return out


def frame_gaps(frames):
    """Seconds between each two frames in a row."""
    return [b - a for a, b in zip(frames, frames[1:])]


def gap_percentile(frames, q):
    """The gap between frames that a share q of all gaps does not exceed."""
    gaps = sorted(frame_gaps(frames))
    return gaps[min(len(gaps) - 1, int(len(gaps) * q))] if gaps else None


def pacing(frames):
    """(number of frames, seconds from the first to the last, longest gap between two
    frames, gaps over 33 ms)."""
    gaps = frame_gaps(frames)
    span = frames[-1] - frames[0] if frames else 0.0
    return (len(frames), span, max(gaps) if gaps else None,
            sum(1 for g in gaps if g > 0.0333))
