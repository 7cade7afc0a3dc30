"""Figures of the app on the user's path; run it through bench/app/user_path.sh.

The app runs as scripts/run starts it (no renderer or platform override) on the X display, the
sound server and the session bus that user_path.sh set up, against the local network. Input is
real X input; sound is heard at the sink's monitor; mpv and a raw socket are measured beside the
app in the same run. Each renderer configuration gets its own start of the app:

  launch          process start to the first frame on screen that shows the station cards
                  (one sample per start, N starts)
  idle            CPU share of one core, nothing playing, window shown
  click           click to sound, stopped -> card and playing -> other card, beside mpv:
                  clicked at once (the pointer rests 30 ms, less than the 150 ms after which the
                  app connects a station ahead) and after the pointer rested 400 ms on the card;
                  the bytes received (the kernel's count, `ss`) on a connection opened ahead by
                  a 400 ms rest and not used
  playing         CPU share while a station plays, radio tab visible
  minimised       CPU share while a station plays, window minimised by the window manager
  rss             peak resident memory of the app
  next            `playerctl -p olvani_fm next` (a media key) to the next station's sound
  requests        CPU share with the requests tab shown and idle; press of the send button to
                  the new request's card in the list (read through AT-SPI, so the app runs with
                  its accessibility bridge for this figure)
  sheet           while a station plays: press on the mini player to the now-playing sheet's
                  first frame fully open; CPU share with the sheet open; frame pacing while the
                  sheet is dragged 100 px down (from the pointer passing the drag distance,
                  when the sheet takes it, and the time to its first frame) and springs back
                  (X DAMAGE on the window)
  tuner           the disc held until the tuner swings in; frame pacing of a fling of the
                  dial; CPU share idle on the ghost station; Return ("tune in") to the tuned
                  station's sound, from stopped, after the needle rested 0.5 s on the station
  cores           CPU idle, playing (beside mpv) and with the sheet open, and peak RSS, of
                  starts restricted to 2 cores (taskset) and on all cores, in the same run

Every figure from an action to sound prints its median, 95th percentile and maximum over its
rounds (--rounds).
"""

import argparse
import json
import os
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree

import a11y  # noqa: E402
import cores  # noqa: E402
import floor  # noqa: E402
import frames  # noqa: E402
import report  # noqa: E402
import tone  # noqa: E402
from desktop import Desktop, Process, white_mask, window_origin, window_state  # noqa: E402
from mpv_peer import Mpv  # noqa: E402
from rounds import count, fmt, median  # noqa: E402

SECTIONS = ("launch", "idle", "click", "playing", "minimised", "next", "requests", "sheet",
            "tuner", "cores")
CONFIGS = {
    # The app as scripts/run starts it: whatever renderer the app and Qt choose.
    "default": {},
    # The OpenGL path forced (on a machine without a GPU: Mesa's llvmpipe).
    "gl": {"QSG_RHI_BACKEND": "opengl"},
    # Qt Quick's software renderer forced; for comparison only, not in the default run.
    "software": {"QT_QUICK_BACKEND": "software"},
}
RENDER_OVERRIDES = ("QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_QPA_PLATFORM")


def say(*args):
    print("[bench]", *args, file=sys.stderr, flush=True)


class Station:
    def __init__(self, record, base_url):
        self.id = record["id"]
        self.name = record["name"]
        self.mount = record["mount"]
        self.freq = float(record["source"]["freq"])
        self.bitrate = int(record["source"]["bitrate"])
        self.url = base_url + self.mount


def load_stations(data_dir, icecast_port, api_port):
    with open(os.path.join(data_dir, "stations.json")) as f:
        records = json.load(f)["stations"]
    with urllib.request.urlopen(f"http://127.0.0.1:{api_port}/fm/api/stations", timeout=5) as r:
        served = {s["id"] for s in json.load(r)["stations"] if s["availability"] == "available"}
    base = f"http://127.0.0.1:{icecast_port}"
    return [Station(s, base) for s in records if s["id"] in served and "source" in s]


class App:
    """One start of the app."""

    def __init__(self, binary, runtime, extra_env, accessible=False, prefix=()):
        env = {k: v for k, v in os.environ.items() if k not in RENDER_OVERRIDES}
        env.update(extra_env)
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # What the scene graph chose, printed once at start (changes nothing in rendering).
        env["QSG_INFO"] = "1"
        self.log_path = os.path.join(runtime, f"app-{int(time.time() * 1000)}.log")
        self.log = open(self.log_path, "w")
        self.started = time.monotonic()
        # A prefix such as taskset execs the app, so the pid stays the app's.
        self.proc = subprocess.Popen([*prefix, binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.stats = Process(self.proc.pid)
        self.window = None

    def renderer(self):
        """What the scene graph (and the app) said about rendering, in one short line."""
        with open(self.log_path, errors="replace") as f:
            lines = f.read().splitlines()
        parts = []
        for line in lines:
            text = line.split(": ", 1)[-1].strip()
            low = line.lower()
            if line.startswith("olvani.") and "render" in low:
                parts.append(text)
            elif "using qrhi with backend" in low:
                parts.append(text.rsplit(" ", 1)[-1])
            elif "renderer:" in low and "version" in low:
                parts.append(text.split("RENDERER:", 1)[-1].split("VERSION")[0].strip())
            elif "render loop" in low or "software" in low:
                parts.append(text)
        unique = list(dict.fromkeys(parts))
        return "; ".join(unique)[:160] or "?"

    def log_count(self, text):
        """How many lines of the app's log contain `text`."""
        with open(self.log_path, errors="replace") as f:
            return sum(text in line for line in f)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def playerctl(*args):
    subprocess.run(["playerctl", "-p", "olvani_fm", *args], capture_output=True, timeout=10)


class Bench:
    def __init__(self, args):
        self.args = args
        self.desktop = Desktop()
        self.stations = load_stations(args.data_dir, args.icecast_port, args.api_port)
        self.by_name = {s.name: s for s in self.stations}
        self.monitor = tone.Monitor(args.sink, relaxed_ms=args.cpu_monitor_latency)
        self.freqs = [s.freq for s in self.stations]
        self.cards = {}  # station id -> (x, y, w, h) relative to the window's content
        self.references = {}  # station id -> white mask of the card's name
        self.floor_samples = []  # first-byte times on the 128 kbit/s mounts, this run
        self.results = {}

    # -- where the cards are -------------------------------------------------------------------

    def locate(self):
        app = App(self.args.app, self.args.runtime, {}, accessible=True)
        try:
            wid = self.desktop.find_window(app.proc.pid)
            rects = a11y.locate_cards([s.name for s in self.stations])
            time.sleep(3.0)  # statuses in, cards at full opacity
            ox, oy = window_origin(wid)
            self.expected_origin = (ox, oy)
            for name, (x, y, w, h) in rects.items():
                st = self.by_name[name]
                self.cards[st.id] = (x - ox, y - oy, w, h)
                mask = white_mask(self.desktop.patch(*self._name_patch(st.id, ox, oy)))
                self.references[st.id] = mask
            say("cards:", ", ".join(f"{k} {v}" for k, v in self.cards.items()))
        finally:
            playerctl("stop")
            app.stop()

    def _name_patch(self, sid, ox, oy):
        """The rectangle of the card's station name (white text on the artwork)."""
        x, y, w, h = self.cards[sid]
        return ox + x + 8, oy + y + h - 106, min(150, w - 16), 34

    def _button(self, sid, ox, oy):
        """The play chip at the card's lower right corner."""
        x, y, w, h = self.cards[sid]
        return ox + x + w - 27, oy + y + h - 32

    # -- what the cores section uses --------------------------------------------------------------

    def start_app(self, prefix=(), binary=None):
        return App(binary or self.args.app, self.args.runtime, {}, prefix=prefix)

    def launch(self, app):
        return self._launch(app)

    def cpu_with_sound(self, process):
        return self._cpu_with_sound(process)

    def open_sheet(self, origin):
        return self._open_sheet(origin)

    def stop_sound(self):
        playerctl("stop")
        self.monitor.wait_silence(self.freqs)

    # -- one configuration -----------------------------------------------------------------------

    def _launch(self, app):
        """Seconds from the app's start to the first frame with the first card's name on
        screen, or None; and the window."""
        first = next(iter(self.cards))
        ref = self.references[first]
        patch = self._name_patch(first, *self.expected_origin)
        deadline = app.started + 30
        seen = None
        while time.monotonic() < deadline:
            now = time.monotonic()
            mask = white_mask(self.desktop.patch(*patch))
            if ref.sum() and (mask & ref).sum() >= 0.6 * ref.sum():
                seen = now
                break
            time.sleep(0.004)
        wid = self.desktop.find_window(app.proc.pid)
        origin = window_origin(wid)
        if origin != self.expected_origin:
            say(f"window at {origin}, expected {self.expected_origin}: launch figure not taken")
            seen = None
        return (seen - app.started if seen else None), wid, origin

    def run_config(self, label, extra_env):
        out = self.results.setdefault(label, {})
        sections = self.args.only or SECTIONS
        # Launch: one start is one sample; the starts before the measured one only launch.
        launches = []
        for _ in range(self.args.runs - 1 if "launch" in sections else 0):
            app = App(self.args.app, self.args.runtime, extra_env)
            try:
                launches.append(self._launch(app)[0])
                time.sleep(1.0)
            finally:
                app.stop()
            time.sleep(0.5)
        app = App(self.args.app, self.args.runtime, extra_env)
        try:
            seen, wid, origin = self._launch(app)
            launches.append(seen)
            say(label, "launches: " + " ".join(fmt(t) for t in launches))
            out["launch"] = median(launches)
            out["launch_n"] = count(launches)
            time.sleep(self.args.settle)
            out["renderer"] = app.renderer()
            self._rss(label, app, "after the launch")
            # The pointer rests on the header, away from the cards.
            self.desktop.move(origin[0] + 700, origin[1] + 40)
            time.sleep(1.0)
            if "idle" in sections:
                out["idle"] = app.stats.cpu_share(self.args.window)
                say(label, f"idle CPU {out['idle'] * 100:.1f} %")
            if "requests" in sections:
                self.desktop.key("ctrl+2")
                time.sleep(3.0)
                out["requests_idle"] = app.stats.cpu_share(self.args.window)
                say(label, f"requests tab idle CPU {out['requests_idle'] * 100:.1f} %")
                self.desktop.key("ctrl+1")
                time.sleep(2.0)
            if "click" in sections:
                self.click_rounds(label, out, origin)
            if "next" in sections:
                self.next_rounds(label, out, origin)
            if "playing" in sections or "minimised" in sections:
                self.click_and_wait(self.stations[0], origin)
                time.sleep(3.0)
                if "playing" in sections:
                    out["playing"], _ = self._cpu_with_sound(app.stats)
                    say(label, f"playing CPU {out['playing'] * 100:.1f} %")
                if "minimised" in sections:
                    self.desktop.minimise(wid)
                    time.sleep(2.0)
                    state = window_state(wid)
                    out["minimised"], heard = self._cpu_with_sound(app.stats)
                    out["minimised_check"] = f"window {state}, sound {'on' if heard else 'OFF'}"
                    say(label, f"minimised CPU {out['minimised'] * 100:.1f} % "
                        f"({out['minimised_check']})")
                    self.desktop.restore(wid)
                # The peer: mpv playing the same station with no window, measured alike.
                playerctl("stop")
                self.monitor.wait_silence(self.freqs)
                self.mpv.loadfile(self.stations[0].url)
                time.sleep(3.0)
                out["mpv_playing"], _ = self._cpu_with_sound(Process(self.mpv.proc.pid))
                say(label, f"mpv playing CPU {out['mpv_playing'] * 100:.1f} %")
                self.mpv.stop()
                self.monitor.wait_silence(self.freqs)
            self._rss(label, app, "before the sheet")
            out["rss_listener_peak"] = app.stats.status_kb("VmHWM") / 1024
            # GnuTLS itself is always mapped (the HTTP client's libcurl links it); GIO's TLS
            # module, which the stream's http source would load with a certificate store,
            # is what plain http streams should not bring in.
            out["tls_mapped"] = app.stats.maps_library("libgiognutls")
            if "sheet" in sections or "tuner" in sections:
                self.sheet_and_tuner(label, out, origin, wid, app, sections)
            out["rss_peak"] = app.stats.status_kb("VmHWM") / 1024
            out["rss_now"] = app.stats.status_kb("VmRSS") / 1024
        finally:
            playerctl("stop")
            app.stop()
            # Starts whose first connection got no answer in time, and those the second won.
            out["races"] = app.log_count("a second connection is tried")
            out["race_wins"] = app.log_count("the second connection answered first")
            # Starts that failed and were tried again after the reconnect back-off (1 s first).
            out["reconnects"] = app.log_count("olvani.audio: reconnect ")

    def _cpu_with_sound(self, process):
        """CPU share of `process` over the window, the monitor recording at a desktop's
        sound-server period meanwhile; and whether the first station was heard then."""
        with self.monitor.relaxed():
            share = process.cpu_share(self.args.window)
            heard = self.monitor.steady_level(self.stations[0].freq) > 0.1
        return share, heard

    def _rss(self, label, app, where):
        if self.args.verbose:
            say(label, f"RSS {where}: {app.stats.status_kb('VmRSS') / 1024:.1f} MB")

    def click_and_wait(self, station, origin, rest=0.5):
        """Clicks the station's card (the pointer rests there `rest` seconds first); seconds
        to its tone."""
        self.desktop.move(*self._button(station.id, *origin))
        time.sleep(rest)
        t0 = self.desktop.click()
        heard = self.monitor.onset(station.freq, t0)
        if self.args.verbose:
            say(f"app click at {t0:.6f} (monotonic; wall {wall_of(t0):.6f}), "
                f"sound after {fmt(heard)}")
        return heard

    # -- the now-playing sheet and the hidden tuner ------------------------------------------

    # Where things are in the 1280x800 window (content coordinates). The sheet lies at the
    # window's bottom edge, 640 px wide, and grows upwards once its list of tracks is in.
    BAR = (300, 104)                    # the mini player's text: opens the sheet
    SHEET_TEXT = (360, 24, 560, 480)    # x, y, w, h: the sheet's texts, whatever its height
    DISC = (640, 230)                   # on the disc, with or without the list of tracks
    DRAG_DISTANCE = 10                  # px; the toolkit's start drag distance
    DIAL = (640, 440)                   # on the tuner's dial

    def _patch_at(self, origin, rect):
        x, y, w, h = rect
        return white_mask(self.desktop.patch(origin[0] + x, origin[1] + y, w, h))

    def _open_sheet(self, origin):
        """Press on the mini player; seconds until the sheet's texts stand where they rest.

        The screen is read every few milliseconds for a second; the last reading is where the
        sheet rests, and the first reading that shows its texts there is the first full frame.
        """
        d = self.desktop
        d.move(origin[0] + self.BAR[0], origin[1] + self.BAR[1])
        time.sleep(0.5)
        t0 = d.click()
        readings = []
        while time.monotonic() < t0 + 1.0:
            readings.append((time.monotonic(), self._patch_at(origin, self.SHEET_TEXT)))
            time.sleep(0.002)
        rest = readings[-1][1]
        if rest.sum() < 200:
            return None
        for t, mask in readings:
            if (mask & rest).sum() >= 0.95 * rest.sum() and mask.sum() <= 1.05 * rest.sum():
                return t - t0
        return None

    def _hold_disc(self, origin, settle=1.5):
        """Holds the sheet's disc until the tuner opens (the hold completes at 1.5 s, then the
        page swings in over 0.52 s); waits `settle` seconds after letting go."""
        self.desktop.move(origin[0] + self.DISC[0], origin[1] + self.DISC[1])
        time.sleep(0.3)
        self.desktop.press()
        time.sleep(1.7)
        self.desktop.release()
        time.sleep(settle)

    def sheet_and_tuner(self, label, out, origin, wid, app, sections):
        d = self.desktop
        at = lambda p: (origin[0] + p[0], origin[1] + p[1])  # noqa: E731
        recorder = frames.FrameRecorder(wid)
        try:
            playerctl("stop")
            self.monitor.wait_silence(self.freqs)
            self.click_and_wait(self.stations[0], origin)
            time.sleep(2.0)
            opened = []
            for r in range(self.args.runs):
                seen = self._open_sheet(origin)
                say(label, f"sheet round {r}: fully open after {fmt(seen)}")
                opened.append(seen)
                time.sleep(0.5)
                if r < self.args.runs - 1:
                    d.tap_key("Escape")
                    time.sleep(1.0)
            out["sheet_open"] = opened
            self._rss(label, app, "with the sheet open")
            if "sheet" in sections:
                out["sheet_cpu"], _ = self._cpu_with_sound(app.stats)
                say(label, f"sheet open, playing: CPU {out['sheet_cpu'] * 100:.1f} %")
            # Dragged 100 px down at 2 px per 8 ms (less than closes it), then let go.
            x, y = at(self.DISC)
            recorder.mark()
            moves = []
            t_press, t_release = d.drag([(x, y + 2 * i) for i in range(51)], moves=moves)
            time.sleep(1.0)
            # The sheet takes the pointer once it has moved the drag distance; the frames
            # before that are the press's. Frames of the moving sheet repaint its whole
            # width (640 px).
            t_taken = moves[self.DRAG_DISTANCE // 2 - 1]
            dragged = recorder.frames(t_taken, t_release, 600)
            out["sheet_drag"] = frames.pacing(dragged)
            if dragged:
                out["sheet_drag_first"] = dragged[0] - t_taken
            spring = recorder.frames(t_release, t_release + 1.0, 600)
            out["sheet_spring"] = frames.pacing(frames.motion(spring))
            say(label, f"sheet drag frames {out['sheet_drag']}, spring {out['sheet_spring']}")
            if self.args.verbose:
                say("drag frames after the press (ms):",
                    " ".join(f"{(t - t_press) * 1000:.0f}"
                             for t in recorder.frames(t_press, t_release, 600)))
                say("spring frames after the release (ms):",
                    " ".join(f"{(t - t_release) * 1000:.0f}" for t in spring))
            if "tuner" not in sections:
                return
            # Tune in, from stopped: the disc held until the tuner swings in (it opens on the
            # first available station), the radio stopped, then Return, which tunes in the
            # station the needle rests on and closes the tuner.
            # The needle rests on the first available station from the moment the tuner opens
            # (0.2 s before the hold is let go); Return comes 0.5 s after letting go, once the
            # page has swung in.
            tuned = []
            for r in range(self.args.rounds):
                playerctl("stop")
                self.monitor.wait_silence(self.freqs)
                self._hold_disc(origin, settle=0.5)
                t0 = d.tap_key("Return")
                time.sleep(1.2)
                levels = {s.freq: self.monitor.steady_level(s.freq) for s in self.stations}
                freq = max(levels, key=levels.get)
                heard = self.monitor.onset(freq, t0) if levels[freq] > 0.1 else None
                say(label, f"tune-in round {r}: {fmt(heard)}")
                tuned.append(heard)
                time.sleep(1.0)
            out["tune_in"] = tuned
            self._rss(label, app, "after the tune-in rounds")
            self._hold_disc(origin)
            # A fling of the dial: 240 px in 64 ms, let go; frames until it rests.
            x, y = at(self.DIAL)
            recorder.mark()
            _, t_release = d.drag([(x + 120 - 30 * i, y) for i in range(9)])
            time.sleep(2.5)
            # Frames of the turning dial repaint the window's width.
            fling = recorder.frames(t_release, t_release + 2.5, 1000)
            out["fling"] = frames.pacing(frames.motion(fling))
            say(label, f"fling frames {out['fling']}")
            # Idle on the ghost station at the top of the band.
            playerctl("stop")
            for _ in range(250):
                d.tap_key("Right")
                time.sleep(0.012)
            time.sleep(2.0)
            out["tuner_ghost_cpu"] = app.stats.cpu_share(self.args.window)
            say(label, f"tuner on the ghost: CPU {out['tuner_ghost_cpu'] * 100:.1f} %")
            self._rss(label, app, "on the ghost")
            d.tap_key("Escape")
            time.sleep(1.0)
        finally:
            recorder.close()
            d.tap_key("Escape")
            time.sleep(0.5)

    # -- the media key Next --------------------------------------------------------------------

    def next_rounds(self, label, out, origin):
        """While a station plays, `playerctl next` (what a media key does) to the next
        station's tone; the stations follow each other in the list's order."""
        n = len(self.stations)
        self.click_and_wait(self.stations[0], origin)
        time.sleep(1.5)
        times = []
        for r in range(self.args.rounds):
            nxt = self.stations[(r + 1) % n]
            t0 = time.monotonic()
            playerctl("next")
            heard = self.monitor.onset(nxt.freq, t0)
            say(label, f"next round {r}: -> {nxt.id} {fmt(heard)}")
            times.append(heard)
            time.sleep(1.0)
        playerctl("stop")
        self.monitor.wait_silence(self.freqs)
        out["next"] = times

    # -- song requests -------------------------------------------------------------------------

    def send_rounds(self):
        """Press of the send button to the new request's card, in an app that reads its own
        tree out to AT-SPI (the only way to see a card that may lie below the fold)."""
        fields = ("Künstler", "Titel", "Dein Name")
        app = App(self.args.app, self.args.runtime, {}, accessible=True)
        times, polls = [], []
        try:
            self.desktop.find_window(app.proc.pid)
            a11y.locate_cards([s.name for s in self.stations])
            self.desktop.key("ctrl+2")
            rects = a11y.locate_named(fields + ("Request senden",))
            for r in range(self.args.runs):
                title = f"Bench {os.getpid()}-{r}"
                for name, text in zip(fields, ("Olvani Bench", title, "Messung")):
                    x, y, w, h = rects[name]
                    self.desktop.move(x + w // 2, y + h // 2)
                    self.desktop.click()
                    self.desktop.key("ctrl+a")
                    self.desktop.type(text)
                x, y, w, h = rects["Request senden"]
                self.desktop.move(x + w // 2, y + h // 2)
                time.sleep(0.5)
                t0 = self.desktop.click()
                seen = None
                while time.monotonic() < t0 + 10:
                    p0 = time.monotonic()
                    found = a11y.has_node_starting(f"Olvani Bench - {title},")
                    polls.append(time.monotonic() - p0)
                    if found:
                        seen = time.monotonic() - t0
                        break
                say(f"send round {r}: card after {fmt(seen)}")
                times.append(seen)
                time.sleep(4.5)  # the success snack bar has gone
        finally:
            app.stop()
        self.send_times = times
        self.send_poll = median(polls)

    # -- click to sound --------------------------------------------------------------------------

    # A click without a rest on the card, and one after the pointer rested on it.
    AT_ONCE = 0.03
    HOVER = 0.4

    def click_rounds(self, label, out, origin):
        fast = [s for s in self.stations if s.bitrate >= 128]
        mpv = self.mpv
        app_stop, app_switch, mpv_stop, mpv_switch, floors = [], [], [], [], []
        hover_stop, hover_switch = [], []
        first_click = None
        for r in range(self.args.rounds + 1):
            a = fast[r % len(fast)]
            b = fast[(r + 1) % len(fast)]
            # The floor: what any player waits for on these mounts, right now.
            for st in (a, b):
                floors.append(floor.probe(self.args.icecast_port, st.mount, follow=0.05)["first"])
            # The app, stopped -> card a, then playing a -> card b.
            playerctl("stop")
            self.monitor.wait_silence(self.freqs)
            s1 = self.click_and_wait(a, origin, self.AT_ONCE)
            time.sleep(0.8)
            s2 = self.click_and_wait(b, origin, self.AT_ONCE)
            playerctl("stop")
            self.monitor.wait_silence(self.freqs)
            # The same after a rest on the card: the app has connected it ahead.
            self._pointer_away(origin)
            h1 = self.click_and_wait(a, origin, self.HOVER)
            time.sleep(0.8)
            h2 = self.click_and_wait(b, origin, self.HOVER)
            playerctl("stop")
            # mpv on the same mounts.
            mpv.stop()
            self.monitor.wait_silence(self.freqs)
            time.sleep(0.3)
            m1 = self.monitor.onset(a.freq, mpv.loadfile(a.url))
            time.sleep(0.8)
            m2 = self.monitor.onset(b.freq, mpv.loadfile(b.url))
            mpv.stop()
            if r == 0:
                first_click = s1  # the first click after start loads more than the others
            else:
                app_stop.append(s1)
                app_switch.append(s2)
                hover_stop.append(h1)
                hover_switch.append(h2)
                mpv_stop.append(m1)
                mpv_switch.append(m2)
            say(label, f"round {r}: {a.id}->{b.id} app {fmt(s1)} / {fmt(s2)}  "
                f"after a rest {fmt(h1)} / {fmt(h2)}  "
                f"mpv {fmt(m1)} / {fmt(m2)}  floor {fmt(floors[-2])} {fmt(floors[-1])}")
        self.floor_samples += floors
        out.update(first_click=first_click, app_stop=app_stop, app_switch=app_switch,
                   mpv_stop=mpv_stop, mpv_switch=mpv_switch, floor=floors,
                   hover_stop=hover_stop, hover_switch=hover_switch)
        out["unused"] = self.unused_preconnects(origin, fast)

    def _pointer_away(self, origin):
        """The pointer on the header, away from every card."""
        self.desktop.move(origin[0] + 700, origin[1] + 40)
        time.sleep(0.05)

    def _stream_sockets(self):
        """Bytes received so far on each open connection to the stream server, by local port
        (the kernel's count, which includes what waits unread in the socket)."""
        got = subprocess.run(["ss", "-tinH", "state", "established",
                              f"( dport = :{self.args.icecast_port} )"],
                             capture_output=True, text=True, timeout=5).stdout
        sockets, port = {}, None
        for line in got.splitlines():
            fields = line.split()
            if not fields:
                continue
            if not line[0].isspace():  # the socket's line; its details follow, indented
                port = fields[2].rsplit(":", 1)[1] if len(fields) >= 4 else None
                if port:
                    sockets.setdefault(port, 0)
                continue
            for f in fields:
                if f.startswith("bytes_received:") and port:
                    sockets[port] = int(f.split(":", 1)[1])
        return sockets

    def unused_preconnects(self, origin, fast, rounds=10):
        """From stopped, the pointer rests 400 ms on a card and leaves: bytes received on the
        connection that opened, and how long it stayed open. mpv is stopped meanwhile, so the
        only connections to the stream server are the app's."""
        results = []
        for r in range(rounds):
            st = fast[r % len(fast)]
            playerctl("stop")
            self.monitor.wait_silence(self.freqs)
            self._pointer_away(origin)
            time.sleep(1.0)
            before = set(self._stream_sockets())
            self.desktop.move(*self._button(st.id, *origin))
            t0 = time.monotonic()
            time.sleep(self.HOVER)
            self._pointer_away(origin)
            seen, first, last = {}, None, None
            while time.monotonic() < t0 + 6.0:
                now = self._stream_sockets()
                fresh = {k: v for k, v in now.items() if k not in before}
                if fresh:
                    first = first or time.monotonic()
                    last = time.monotonic()
                    for k, v in fresh.items():
                        seen[k] = max(seen.get(k, 0), v)
                elif first:
                    break
                time.sleep(0.02)
            total = sum(seen.values())
            open_s = (last - t0) if last else None
            say(f"unused pre-connect {r}: {st.id} {len(seen)} connection(s), {total} bytes, "
                f"open until {fmt(open_s)} after the pointer arrived")
            results.append((len(seen), total, open_s))
        return results

    # -- the whole run ---------------------------------------------------------------------------

    def run(self):
        self.monitor.start()
        self.mpv = Mpv(self.args.runtime)
        self.mpv.start()
        try:
            say("network floor (raw socket) ...")
            self.floor_table = floor.measure(self.args.icecast_port,
                                             [s.mount for s in self.stations],
                                             runs=self.args.runs)
            say("locating the station cards through AT-SPI ...")
            self.locate()
            time.sleep(1.0)
            self.send_times = []
            if not self.args.only or "requests" in self.args.only:
                say("send -> card on the requests tab (AT-SPI) ...")
                self.send_rounds()
                time.sleep(1.0)
            for label in self.args.configs:
                say(f"renderer configuration: {label} ({report.describe(CONFIGS, label)})")
                self.run_config(label, CONFIGS[label])
                time.sleep(1.0)
            if not self.args.only or "cores" in self.args.only:
                say(f"CPU and memory per core set: {', '.join(self.args.cores)}")
                self.core_results = cores.run(self, self.args.cores, say, self.args.baseline)
        finally:
            self.mpv.quit()
            self.monitor.stop()
        self.report()

    def report(self):
        report.report(self, CONFIGS)

def wall_of(monotonic):
    """The wall-clock time of a monotonic stamp (packet captures and logs use the wall clock)."""
    return time.time() - (time.monotonic() - monotonic)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--app", required=True)
    ap.add_argument("--runtime", required=True)
    ap.add_argument("--data-dir", required=True)
    ap.add_argument("--api-port", type=int, required=True)
    ap.add_argument("--icecast-port", type=int, required=True)
    ap.add_argument("--sink", default="olvani_null")
    ap.add_argument("--runs", type=int, default=7,
                    help="starts for the launch figure, samples of the floor table, sheet rounds")
    ap.add_argument("--rounds", type=int, default=0,
                    help="rounds of every figure from an action to sound (click, next, tune in); "
                         "default: --runs")
    ap.add_argument("--window", type=float, default=20.0, help="seconds per CPU figure")
    ap.add_argument("--settle", type=float, default=5.0, help="seconds after the first frame")
    ap.add_argument("--cpu-monitor-latency", type=int, default=21,
                    help="ms fragments of the monitor's recording while CPU is measured with sound")
    ap.add_argument("--configs", default="default,gl")
    ap.add_argument("--baseline", default="",
                    help="another build of the app measured beside it in the cores section")
    ap.add_argument("--cores", default="2,all",
                    help="core sets of the cores section: a count (the first N cores, through "
                         "taskset) or 'all'; repeat one to measure it again, e.g. 2,all,2,all")
    ap.add_argument("--verbose", action="store_true", help="log the click times (monotonic)")
    ap.add_argument("--only", default="", help="comma-separated sections: " + ",".join(SECTIONS))
    args = ap.parse_args()
    args.rounds = args.rounds or args.runs
    args.configs = [c for c in args.configs.split(",") if c]
    args.only = [s for s in args.only.split(",") if s]
    args.cores = [c for c in args.cores.split(",") if c]
    for c in args.configs:
        if c not in CONFIGS:
            ap.error(f"unknown configuration {c}")
    Bench(args).run()


if __name__ == "__main__":
    main()
