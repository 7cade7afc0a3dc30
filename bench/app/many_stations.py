"""How the radio tab copes with a long station list; run it through bench/app/many_stations.sh.

One start of the app (as scripts/run starts it: no renderer override) against the network
that many_stations.sh started, which serves --count stations. Frames are the X DAMAGE events
on the app's window, rectangles that arrive together making one frame; input is real X input
(XTest). Left alone the tab repaints only its slow effects (the glow, the pulsing dots) a few
times a second, so to see every frame the app could not draw, the list is kept moving while
the load and the refresh are timed: the mouse wheel turns three notches down and three up,
one every 16 ms, over the list's left margin. Figures:

  load      longest gap between two frames from the window's first frame until the list
            has loaded and settled (--load-window seconds), the wheel turning
  rss       resident size once the list has loaded and settled
  refresh   longest gap between frames in the 2 s after Ctrl+R, the wheel turning (worst of
            --refreshes)
  scroll    longest gap between two frames that moved the list while it scrolls down to
            its end, one wheel notch every 16 ms (--notch), until it stands still there
            (--still seconds: a strip of it shows the same edges and texts), the gaps over
            33 ms and their 99th percentile, and the time it took; the frames count from the
            first notch on, and end with the last notch after which a few pixel columns across
            the strip still changed; the time from the first notch to the list's first frame
            is a figure of its own
  rss_end   resident size after the scroll

`--table FILE...` prints the figures of several runs side by side.
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree

from desktop import Desktop, Process, window_origin  # noqa: E402
import frames  # noqa: E402
from Xlib import X, XK, display  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402

RENDER_OVERRIDES = ("QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_QPA_PLATFORM")
NOTCH = 0.016  # seconds between two wheel notches
SAME_FRAME = 0.004  # rectangles closer than this belong to one frame
# Mean change of the vertical brightness steps (0-255) in a strip of the list between two
# looks that still counts as standing. The steps are the cards' edges and texts, which move
# with the list; the glow behind it changes its colours about once a second but, being
# smooth, hardly its steps (0.05-0.08 measured, against 1.3 and more while the list moves).
STILL_STEPS = 0.5
# The strip takes about 17 ms to read, too long for every notch; these columns across it
# (1 pixel wide each, read in a few ms together, which the wait for the next notch gives
# back) are read after every notch to tell when the list first and last moved. Their steps
# change by 4-5 (median) from one notch to the next while the list moves, by at most 0.07
# while it stands.
PROBE_COLUMNS = 8
# A frame that moved the list repaints at least this share of the strip's area: on its way
# the cards cover the strip, at its end the last cards, the schedule and the history still
# cover 0.75 of it; the slow effects repaint 0.03.
MOVED_SHARE = 0.2


def say(*args):
    print("[bench]", *args, file=sys.stderr, flush=True)


def longest_gap(times):
    return max(frames.frame_gaps(times), default=None)


def longest_gap_start(times):
    """Seconds from the first frame to the start of the longest gap."""
    gaps = frames.frame_gaps(times)
    return times[gaps.index(max(gaps))] - times[0] if gaps else None


class AreaRecorder:
    """The frames of one window as (arrival time, pixels repainted)."""

    def __init__(self, wid):
        self.d = display.Display()
        self.d.damage_query_version()
        self.window = self.d.create_resource_object("window", int(wid))
        self.window.damage_create(damage.DamageReportRawRectangles)
        self.d.flush()
        self._rects = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                event = self.d.next_event()
            except Exception:  # the connection closed
                return
            area = getattr(event, "area", None)
            if area is not None:
                with self._lock:
                    self._rects.append((time.monotonic(), area.width * area.height))

    def frames(self, since=0.0, until=float("inf")):
        """[(time of the first rectangle, pixels)] of the frames between two moments."""
        with self._lock:
            rects = [(t, a) for t, a in self._rects if since <= t <= until]
        out = []
        for t, a in rects:
            if out and t - out[-1][2] <= SAME_FRAME:
                out[-1][1] += a
                out[-1][2] = t
            else:
                out.append([t, a, t])
        return [(t, a) for t, a, _ in out]

    def close(self):
        try:
            self.d.close()
        except Exception:
            pass


class Run:
    def __init__(self, args):
        self.args = args
        self.desktop = Desktop()
        self.d = self.desktop.d
        self._jiggling = None

    def _keys(self, *names):
        """Presses the keys in order, then releases them in reverse (a chord such as Ctrl+R)."""
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        for c in codes:
            xtest.fake_input(self.d, X.KeyPress, c)
        for c in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def _wheel(self, button, d=None):
        d = d or self.d
        xtest.fake_input(d, X.ButtonPress, button)
        xtest.fake_input(d, X.ButtonRelease, button)
        d.sync()

    def _jiggle(self, stop):
        d = display.Display()  # a connection of its own: this runs beside the main thread
        while not stop.is_set():
            for button in (5, 5, 5, 4, 4, 4):
                self._wheel(button, d)
                time.sleep(NOTCH)
        d.close()

    def start_jiggle(self):
        stop = threading.Event()
        thread = threading.Thread(target=self._jiggle, args=(stop,), daemon=True)
        thread.start()
        self._jiggling = (stop, thread)

    def stop_jiggle(self):
        """Stops the wheel; returns the time of its last notch."""
        stop, thread = self._jiggling
        stop.set()
        thread.join()
        stopped = time.monotonic()
        time.sleep(0.5)  # the list comes to rest
        return stopped

    def run(self):
        out = {"count": self.args.count, "notch": self.args.notch}
        env = {k: v for k, v in os.environ.items() if k not in RENDER_OVERRIDES}
        log = open(os.path.join(self.args.runtime, f"app-{self.args.count}.log"), "w")
        proc = subprocess.Popen([self.args.app], env=env, stdout=log, stderr=subprocess.STDOUT)
        stats = Process(proc.pid)
        try:
            wid = self.desktop.find_window(proc.pid)
            recorder = AreaRecorder(wid)
            ox, oy = window_origin(wid)
            # The pointer rests on the list's left margin, over no card.
            self.desktop.move(ox + 6, oy + 420)
            self.start_jiggle()
            time.sleep(self.args.load_window)
            # Once the wheel stops, only the slow effects repaint: those gaps are no frames
            # the app could not draw.
            shown = [t for t, _ in recorder.frames(until=self.stop_jiggle())]
            out["load_gap"] = longest_gap(shown)
            out["load_gap_at"] = longest_gap_start(shown)
            out["load_frames"] = len(shown)
            time.sleep(1.0)
            out["rss"] = stats.status_kb("VmRSS") / 1024
            say(f"{self.args.count} stations: {len(shown)} frames at load, longest gap"
                f" {fmt_ms(out['load_gap'])} {out['load_gap_at'] or 0:.2f} s after the first,"
                f" RSS {out['rss']:.1f} MB")

            gaps = []
            for _ in range(self.args.refreshes):
                self.start_jiggle()
                time.sleep(0.3)
                since = time.monotonic()
                self._keys("Control_L", "r")
                time.sleep(2.0)
                gaps.append(longest_gap([t for t, _ in recorder.frames(since)]))
                self.stop_jiggle()
            out["refresh_gap"] = max((g for g in gaps if g is not None), default=None)
            say(f"{self.args.count} stations: Ctrl+R gaps " + " ".join(fmt_ms(g) for g in gaps))

            out.update(self._scroll(recorder, stats, (ox, oy)))
            time.sleep(1.0)
            out["rss_end"] = stats.status_kb("VmRSS") / 1024
            say(f"{self.args.count} stations: scroll longest gap {fmt_ms(out['scroll_gap'])}"
                f" over {out['scroll_seconds']:.1f} s, RSS after {out['rss_end']:.1f} MB")
            recorder.close()
        finally:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            log.close()
        return out

    def _scroll(self, recorder, stats, origin):
        """Wheels down until the list stops moving (a strip across it looks the same over
        --still seconds but for the slow effects); the frames until then count."""
        ox, oy = origin
        strip = (ox + 40, oy + 300, self.desktop.width - 80, 300)
        x, y, w, h = strip
        columns = [x + (2 * i + 1) * w // (2 * PROBE_COLUMNS) for i in range(PROBE_COLUMNS)]

        def probe():
            return np.concatenate([steps(self.desktop.patch(c, y, 1, h)) for c in columns])

        peak = 0
        # The wheel of the refreshes may still have the list moving: it comes to rest first
        # (two reads of the columns 50 ms apart the same), so that the first notch starts it.
        last_probe = probe()
        settle = time.monotonic() + 3.0
        while time.monotonic() < settle:
            time.sleep(0.05)
            seen_probe = probe()
            still = np.abs(seen_probe - last_probe).mean() <= STILL_STEPS
            last_probe = seen_probe
            if still:
                break
        last = steps(self.desktop.patch(*strip))
        # Until the first notch the list stands still, and until the columns first change
        # it still does: a frame before that (the glow's tick) would count the wait for the
        # list's first frame as a gap between two of its frames.
        since = time.monotonic()
        deadline = since + self.args.scroll_limit
        last_move = next_look = since
        probe_move = None
        start = since
        while time.monotonic() < deadline:
            self._wheel(5)
            read = time.monotonic()
            seen_probe = probe()
            now = time.monotonic()
            time.sleep(max(0.0, self.args.notch - (now - read)))
            if np.abs(seen_probe - last_probe).mean() > STILL_STEPS:
                probe_move = now
            elif probe_move is None:
                start = read
            last_probe = seen_probe
            peak = max(peak, stats.status_kb("VmRSS"))
            if now < next_look:
                continue
            next_look = now + 0.2
            seen = steps(self.desktop.patch(*strip))
            if np.abs(seen - last).mean() > STILL_STEPS:
                last_move = now
            elif now - last_move > self.args.still:
                break
            last = seen
        # The strip, read every 0.2 s, last changed at last_move (and not at the next read);
        # the columns, read after every notch, tell the list's last move within one notch.
        # At its end the list repaints its cards in place on every further notch without
        # moving: such frames after that notch would count the wheel's pace as frames.
        # (Should the columns have missed the last moves, the strip's time stands.)
        moved = probe_move is not None and last_move - 0.5 < probe_move <= last_move + 0.3
        end = probe_move if moved else last_move
        # The frames that moved the list (the slow effects repaint a few small areas).
        least = MOVED_SHARE * w * h
        every = [t for t, a in recorder.frames(start, end) if a >= least]
        count, _, longest, slow = frames.pacing(every)
        return {"scroll_gap": longest, "scroll_slow": slow,
                "scroll_p99": frames.gap_percentile(every, 0.99),
                "scroll_first": every[0] - since if every else None,
                "scroll_seconds": end - since, "scroll_frames": count,
                "rss_scroll_peak": peak / 1024}


def steps(patch):
    """The brightness steps from each pixel row of a patch to the next."""
    return np.diff(patch.astype(np.float32).mean(axis=2), axis=0)


def fmt_ms(v):
    return "-" if v is None else f"{v * 1000:.0f} ms"


def table(paths):
    runs = []
    for p in paths:
        with open(p) as f:
            runs.append(json.load(f))
    rows = [
        ("longest frame gap at load", "load_gap", fmt_ms),
        ("  it began after the first frame", "load_gap_at", lambda v: f"{v:.2f} s"),
        ("frames in the load window", "load_frames", str),
        ("RSS after load", "rss", lambda v: f"{v:.1f} MB"),
        ("longest frame gap after Ctrl+R", "refresh_gap", fmt_ms),
        ("wheel notches while scrolling, one every", "notch", fmt_ms),
        ("longest frame gap while scrolling to the end", "scroll_gap", fmt_ms),
        ("  gaps over 33 ms while scrolling", "scroll_slow", str),
        ("  99th percentile of the gaps", "scroll_p99", fmt_ms),
        ("frames while scrolling", "scroll_frames", str),
        ("  the first after the first notch", "scroll_first", fmt_ms),
        ("scrolling to the end took", "scroll_seconds", lambda v: f"{v:.1f} s"),
        ("peak RSS while scrolling", "rss_scroll_peak", lambda v: f"{v:.1f} MB"),
        ("RSS after the scroll", "rss_end", lambda v: f"{v:.1f} MB"),
    ]
    head = ["figure"] + [f"{r['count']} stations" for r in runs]
    lines = [head] + [[name] + [("-" if r.get(key) is None else f(r[key])) for r in runs]
                      for name, key, f in rows]
    widths = [max(len(line[i]) for line in lines) for i in range(len(head))]
    for line in lines:
        print("  ".join(c.ljust(w) if i == 0 else c.rjust(w)
                        for i, (c, w) in enumerate(zip(line, widths))))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--table", nargs="+")
    p.add_argument("--app")
    p.add_argument("--runtime")
    p.add_argument("--count", type=int)
    p.add_argument("--out")
    p.add_argument("--load-window", type=float, default=6.0)
    p.add_argument("--refreshes", type=int, default=3)
    p.add_argument("--scroll-limit", type=float, default=90.0)
    p.add_argument("--still", type=float, default=1.0)
    p.add_argument("--notch", type=float, default=NOTCH,
                   help="seconds between two wheel notches while scrolling to the end")
    args = p.parse_args()
    if args.table:
        table(args.table)
        return
    out = Run(args).run()
    with open(args.out, "w") as f:
        json.dump(out, f)


if __name__ == "__main__":
    main()
