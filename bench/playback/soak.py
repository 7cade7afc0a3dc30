"""Hours of listening with faults at random: the app as scripts/run starts it plays a station
of the local network while parts of the network break and come back, and the sound is heard
at the sound server's monitor.

Per fault it prints when the part went down and came back, how long the listener heard
nothing, and how long after the part was back the sound came back; per minute the app's
resident size and CPU share (beside mpv playing the same network on a sink of its own) and
what the desktop's media controls said (MPRIS PlaybackStatus, read with playerctl once a
second) against what was heard.

Sound is read in 100 ms blocks of the monitor (8 kHz, mono); a block is heard when its level
is above -40 dBFS, and the loudest tone in it tells the station (every station sends its own
sine, network/README.md).
"""

import argparse
import json
import os
import random
import re
import signal
import statistics
import subprocess
import sys
import threading
import time
import urllib.request
from collections import deque
from datetime import datetime, timezone

import numpy as np

RATE = 8000
BLOCK = 800  # 100 ms
HEARD_RMS = 10 ** (-40 / 20)
STATION_TONES = {"pop": 440.0, "rock": 554.0, "schlager": 659.0, "live": 880.0}


def log(*parts):
    print(time.strftime("%H:%M:%S"), *parts, file=sys.stderr, flush=True)


class Monitor:
    """Heard/silent and the station's tone, per 100 ms block of a sink's monitor."""

    def __init__(self, sink):
        self.blocks = deque(maxlen=200000)  # (monotonic end time, heard, station or None)
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(
            ["parec", f"--device={sink}.monitor", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=20", "--raw"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self.window = np.hanning(BLOCK)
        self.freqs = np.fft.rfftfreq(BLOCK, 1 / RATE)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        buf = b""
        while True:
            data = os.read(fd, 4096)
            if not data:
                return
            now = time.monotonic()
            buf += data
            while len(buf) >= 2 * BLOCK:
                x = np.frombuffer(buf[:2 * BLOCK], dtype=np.int16) / 32768.0
                buf = buf[2 * BLOCK:]
                rms = float(np.sqrt(np.mean(x * x)))
                station = None
                if rms > HEARD_RMS:
                    peak = self.freqs[int(np.argmax(np.abs(np.fft.rfft(x * self.window))))]
                    for sid, f in STATION_TONES.items():
                        if abs(peak - f) < 25:
                            station = sid
                with self.lock:
                    self.blocks.append((now, rms > HEARD_RMS, station))

    def since(self, t0):
        with self.lock:
            return [b for b in self.blocks if b[0] >= t0]

    def heard_now(self, window=0.5):
        blocks = self.since(time.monotonic() - window)
        return bool(blocks) and any(b[1] for b in blocks[-3:])

    def first_silence(self, t0):
        for t, heard, _ in self.since(t0):
            if not heard:
                return t - 0.1
        return None

    def sustained_sound(self, t0, hold=0.5):
        """Start of the first run of heard blocks after t0 that lasts `hold` seconds."""
        start = None
        for t, heard, _ in self.since(t0):
            if heard:
                if start is None:
                    start = t - 0.1
                if t - start >= hold:
                    return start
            else:
                start = None
        return None

    def silent_seconds(self, t0, t1):
        return sum(0.1 for t, heard, _ in self.since(t0) if t <= t1 and not heard)

    def station_now(self):
        blocks = self.since(time.monotonic() - 0.5)
        found = [b[2] for b in blocks if b[2]]
        return max(set(found), key=found.count) if found else None

    def stop(self):
        self.proc.terminate()


class Proc:
    def __init__(self, pid):
        self.pid = pid
        self.hz = os.sysconf("SC_CLK_TCK")
        self.last = None

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / self.hz

    def memory_mb(self):
        """The resident size and where it lies: anonymous (heap, stacks, the JS heap),
        file-backed (code, fonts) and shared memory (the window's image), in MB."""
        keys = {"VmRSS:": "rss", "RssAnon:": "anon", "RssFile:": "file", "RssShmem:": "shmem"}
        parts = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                fields = line.split()
                if fields and fields[0] in keys:
                    parts[keys[fields[0]]] = int(fields[1]) / 1024
        return parts

    def rss_mb(self):
        return self.memory_mb().get("rss", 0.0)

    def cpu_share(self):
        """Share of one core since the last call (percent)."""
        now = (time.monotonic(), self.cpu_seconds())
        last, self.last = self.last, now
        if not last:
            return None
        return 100 * (now[1] - last[1]) / (now[0] - last[0])


def playerctl(*args, timeout=5):
    try:
        out = subprocess.run(["playerctl", "-p", "olvani_fm", *args], capture_output=True,
                             text=True, timeout=timeout)
        return out.stdout.strip()
    except subprocess.TimeoutExpired:
        return "<timeout>"


class Soak:
    def __init__(self, a):
        self.a = a
        self.rng = random.Random(a.seed)
        self.net = a.net_runtime
        self.env = dict(line.split("=", 1) for line in
                        open(os.path.join(self.net, "network.env")).read().splitlines()
                        if "=" in line)
        self.icecast = int(self.env["ICECAST_PORT"])
        self.monitor = Monitor(a.sink)
        self.faults = []
        self.minutes = []
        self.mpris = []  # (monotonic, status, heard)
        self.station = None
        self.stop = threading.Event()
        self.standins = subprocess.Popen([sys.executable, a.standins], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True)
        self.standins.stdout.readline()
        self.app = None
        self.peer = None
        self.peer_exits = 0

    # The network --------------------------------------------------------------------------
    def ctl(self, *args, timeout=120):
        return subprocess.run([self.a.ctl, self.net, *args], capture_output=True, text=True,
                              timeout=timeout).returncode == 0

    def mounts_up(self):
        try:
            with urllib.request.urlopen(
                    f"http://127.0.0.1:{self.icecast}/status-json.xsl", timeout=1) as r:
                text = r.read().decode("utf-8", "replace")
        except Exception:
            return set()
        return set(re.findall(r'"listenurl":"http://[^"]*/([a-z]+)"', text))

    def wait_mount(self, station, timeout=60):
        """Monotonic time at which the mount is listed (polled every 50 ms), or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if station in self.mounts_up():
                return time.monotonic()
            time.sleep(0.05)
        return None

    def floor(self, mount):
        """The network's floor once a part is back: connect to the mount, send a GET, time the
        first audio byte (seconds), as a raw socket sees it. Its requests are not the app's."""
        import socket
        t0 = time.monotonic()
        try:
            with socket.create_connection(("127.0.0.1", self.icecast), timeout=5) as s:
                s.sendall(f"GET /{mount} HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                          "User-Agent: olvani-soak-floor\r\n\r\n".encode())
                data = b""
                while b"\r\n\r\n" not in data:
                    chunk = s.recv(4096)
                    if not chunk:
                        return None
                    data += chunk
                if not data.startswith((b"HTTP/1.0 200", b"HTTP/1.1 200")):
                    return None
                if len(data.split(b"\r\n\r\n", 1)[1]) == 0 and not s.recv(1):
                    return None
                return time.monotonic() - t0
        except OSError:
            return None

    def stream_requests(self, mount, t0_wall, t1_wall):
        """Requests of the app (GStreamer's http source and the app's probe) for /mount in
        Icecast's access log between two wall-clock times."""
        path = os.path.join(self.net, "logs", "icecast.log")
        count = 0
        pattern = re.compile(r'\[(\d+/\w+/\d+:\d+:\d+:\d+ [+-]\d+)\] "GET /' + mount +
                             r' HTTP[^"]*" \d+ \d+ "[^"]*" "([^"]*)"')
        try:
            with open(path, errors="replace") as f:
                for line in f:
                    m = pattern.search(line)
                    if not m or ("souphttpsrc" not in m.group(2) and "Olvani" not in m.group(2)):
                        continue
                    t = datetime.strptime(m.group(1), "%d/%b/%Y:%H:%M:%S %z").timestamp()
                    if t0_wall - 1 <= t <= t1_wall + 1:
                        count += 1
        except OSError:
            return None
        return count

    # The app ------------------------------------------------------------------------------
    def start_app(self):
        logf = open(os.path.join(self.a.runtime, "app.log"), "ab")
        self.app = subprocess.Popen([self.a.app], stdout=logf, stderr=subprocess.STDOUT)
        self.app_proc = Proc(self.app.pid)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if playerctl("metadata", "mpris:trackid") and \
                    subprocess.run(["playerctl", "-p", "olvani_fm", "metadata"],
                                   capture_output=True).returncode == 0:
                break
            time.sleep(0.5)
        time.sleep(3)  # the station list loads
        playerctl("play")
        self.station = "pop"
        if self.monitor.sustained_sound(time.monotonic() - 1) is None:
            self.wait_sound(30)

    def start_peer(self):
        try:
            self.peer = subprocess.Popen(
                ["mpv", "--no-video", "--no-terminal", "--really-quiet", "--no-config",
                 f"--audio-device=pulse/{self.a.peer_sink}", "--loop-playlist=inf",
                 "--stream-lavf-o=reconnect=1,reconnect_streamed=1,reconnect_delay_max=32",
                 f"http://127.0.0.1:{self.icecast}/pop"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.peer_proc = Proc(self.peer.pid)
        except FileNotFoundError:
            self.peer = None

    def wait_sound_after(self, t0, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            t = self.monitor.sustained_sound(t0)
            if t is not None:
                return t
            time.sleep(0.1)
        return None

    def wait_sound(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            t = self.monitor.sustained_sound(time.monotonic() - 2)
            if t is not None:
                return t
            time.sleep(0.1)
        return None

    # Samplers -----------------------------------------------------------------------------
    def sample_mpris(self):
        while not self.stop.is_set():
            t = time.monotonic()
            status = playerctl("status", timeout=3)
            self.mpris.append((t, status, self.monitor.heard_now(0.4)))
            time.sleep(max(0.0, 1.0 - (time.monotonic() - t)))

    def sample_minutes(self, t_start):
        self.app_proc.cpu_share()
        if self.peer:
            self.peer_proc.cpu_share()
        n = 0
        while not self.stop.wait(60):
            n += 1
            t1 = time.monotonic()
            rows = [m for m in self.mpris if t1 - 60 <= m[0] < t1]
            memory = self.app_proc.memory_mb() if self.app.poll() is None else {}
            row = {
                "minute": n,
                "rss": memory.pop("rss", None),
                "rss_parts": memory,
                "cpu": self.app_proc.cpu_share() if self.app.poll() is None else None,
                "peer_cpu": self.peer_proc.cpu_share() if self.peer and self.peer.poll() is None
                else None,
                "peer_rss": self.peer_proc.rss_mb() if self.peer and self.peer.poll() is None
                else None,
                "play_heard": sum(1 for _, s, h in rows if s == "Playing" and h),
                "play_silent": sum(1 for _, s, h in rows if s == "Playing" and not h),
                "paused_silent": sum(1 for _, s, h in rows if s == "Paused" and not h),
                "paused_heard": sum(1 for _, s, h in rows if s == "Paused" and h),
                "longest_play_silent": longest_run(rows),
                "faults": sum(1 for f in self.faults if t1 - 60 <= f["t_down"] < t1),
            }
            self.minutes.append(row)
            print_minute(row, flush=True)

    # Faults -------------------------------------------------------------------------------
    def fault(self, kind):
        st = self.station
        f = {"kind": kind, "station": st, "t_down": time.monotonic(), "wall_down": time.time(),
             "detail": ""}
        back = None
        # Outages: (seconds, what takes the part down, what brings it back, how the soak
        # knows it is back).
        mount_back = lambda: self.wait_mount(st)  # noqa: E731
        now = time.monotonic
        lo = self.a.network_change
        outages = {
            "cut": (lambda: self.rng.randint(2, 60), ("stop-source", st), ("start-source", st),
                    mount_back),
            "long-cut": (lambda: self.a.long_cut, ("stop-source", st), ("start-source", st),
                         mount_back),
            "mount-404": (lambda: self.rng.randint(5, 40), ("stop-source", st),
                          ("start-source", st), mount_back),
            "icecast-restart": (lambda: self.rng.randint(0, 10), ("stop-icecast",),
                                ("start-icecast",), mount_back),
            "api-down": (lambda: self.rng.randint(5, 60), ("stop-api",), ("start-api",), now),
            "suspend": (lambda: self.rng.randint(5, 60), "sleep", "wake", now),
            # The network goes away: with --network-change the loopback interface itself,
            # otherwise every stream (Icecast stopped); NetworkManager's stand-in says so and
            # says "online" again once the station can be reached.
            "network-change": (lambda: self.rng.randint(3, 30),
                               "offline-lo" if lo else "offline", "online-lo" if lo else "online",
                               mount_back),
        }
        if kind in outages:
            seconds, down, up, is_back = outages[kind]
            secs = seconds()
            f["detail"] = f"{secs} s" + (" (lo)" if kind == "network-change" and lo else "")
            self.act(down)
            time.sleep(secs)
            self.act(up)
            back = is_back()
            if kind == "network-change":
                self.standin("online")
        elif kind == "kill-source":
            self.ctl("kill-source", st)
            time.sleep(0.3)
            back = self.wait_mount(st)
        elif kind == "stall":
            secs = self.rng.randint(3, 9)
            f["detail"] = f"{secs} s"
            self.ctl("stall-source", st, str(secs))
            back = time.monotonic()
        elif kind == "switch":
            before = self.station
            t0 = time.monotonic()
            playerctl("next")
            back = t0
            deadline = t0 + 20
            while time.monotonic() < deadline:
                now_station = self.monitor.station_now()
                if now_station and now_station != before:
                    self.station = now_station
                    break
                time.sleep(0.1)
            f["detail"] = f"{before} -> {self.station}"
            f["station"] = self.station
        f["t_back"] = back if back is not None else time.monotonic()
        f["floor"] = self.floor(st) if kind not in ("switch", "api-down", "suspend") else None
        f["wall_back"] = time.time() - (time.monotonic() - f["t_back"])
        # What the connection still held plays on after the fault, so the silence may begin
        # only after the part is back; a fault whose silence does not begin within 15 s of
        # that left no gap.
        silence_start = None
        deadline = max(f["t_back"], time.monotonic()) + (0 if kind == "switch" else 15)
        while silence_start is None and time.monotonic() < deadline:
            silence_start = self.monitor.first_silence(f["t_down"])
            if silence_start is None:
                time.sleep(0.2)
        if kind == "switch":
            # The switch is timed to the new station's tone, not to any sound.
            sound = self.station_onset(self.station, f["t_back"])
            silence_start = None
        elif silence_start is None:
            sound = f["t_back"]
        else:
            sound = self.wait_sound_after(silence_start, 90)
        f["sound"] = sound
        f["silence"] = self.monitor.silent_seconds(silence_start, sound) \
            if sound and silence_start else (0.0 if sound else None)
        # Sound that never stopped (what the connection held outlasted the fault) has no gap;
        # a silence that began only after the part was back is timed from its own start.
        f["after_back"] = max(0.0, sound - max(f["t_back"], silence_start or 0)) \
            if sound else None
        f["down_back"] = f["t_back"] - f["t_down"]
        f["silence_start"] = silence_start
        f["requests"] = self.stream_requests(st, f["wall_down"], f["wall_back"]) \
            if kind in ("cut", "long-cut", "mount-404", "kill-source") else None
        f["app_alive"] = self.app.poll() is None
        self.faults.append(f)
        print_fault(len(self.faults), f)
        if sound is None:
            log("no sound after the fault; playing again through MPRIS")
            playerctl("play")
            self.wait_sound(30)
        return f

    def station_onset(self, station, t0, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for t, heard, s in self.monitor.since(t0):
                if s == station:
                    return t - 0.1
            time.sleep(0.1)
        return None

    def act(self, action):
        """A control command (a tuple of olvani-network-ctl arguments) or a stand-in's."""
        if isinstance(action, tuple):
            self.ctl(*action)
        elif action == "offline":
            self.standin("offline")
            self.ctl("stop-icecast")
        elif action == "online":
            self.ctl("start-icecast")
        elif action == "offline-lo":
            self.standin("offline")
            subprocess.run(["ip", "link", "set", "lo", "down"], check=False)
        elif action == "online-lo":
            subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
        else:
            self.standin(action)

    def standin(self, command):
        self.standins.stdin.write(command + "\n")
        self.standins.stdin.flush()

    def run(self):
        kinds = ["cut"] * 3 + ["icecast-restart"] * 2 + ["kill-source"] * 2 + \
                ["mount-404"] * 2 + ["stall"] * 2 + \
            ["api-down", "suspend", "network-change", "switch", "switch"]
        self.start_app()
        self.start_peer()
        t_start = time.monotonic()
        threading.Thread(target=self.sample_mpris, daemon=True).start()
        threading.Thread(target=self.sample_minutes, args=(t_start,), daemon=True).start()
        print_fault_header()
        end = t_start + self.a.minutes * 60
        long_cut_at = t_start + self.a.minutes * 60 / 2 if self.a.long_cut else None
        while time.monotonic() < end - 90:
            time.sleep(max(0.0, min(self.rng.uniform(self.a.gap_min, self.a.gap_max),
                                    end - 90 - time.monotonic())))
            if time.monotonic() >= end - 90:
                break
            if self.peer and self.peer.poll() is not None:
                self.peer_exits += 1
                self.start_peer()
            if self.app.poll() is not None:
                log("the app ended; starting it again")
                self.faults.append({"kind": "app-exit", "t_down": time.monotonic()})
                self.start_app()
            if long_cut_at and time.monotonic() >= long_cut_at:
                long_cut_at = None
                self.fault("long-cut")
                continue
            self.fault(self.rng.choice(kinds))
        while time.monotonic() < end:
            time.sleep(1)
        self.stop.set()
        time.sleep(1)
        self.summary()

    def summary(self):
        print()
        print("Summary")
        real = [f for f in self.faults if f.get("kind") not in ("switch", "api-down", "app-exit")]
        backs = [f["after_back"] for f in real if f.get("after_back") is not None]
        never = [f for f in self.faults if f.get("kind") != "app-exit" and f.get("sound") is None]
        exits = [f for f in self.faults if f.get("kind") == "app-exit"]
        rss = [(m["minute"], m["rss"]) for m in self.minutes if m["rss"]]
        cpu = [m["cpu"] for m in self.minutes if m["cpu"] is not None]
        pcpu = [m["peer_cpu"] for m in self.minutes if m.get("peer_cpu") is not None]
        if backs:
            print(f"  sound back after the part was back, {len(backs)} faults: median "
                  f"{statistics.median(backs):.2f} s, max {max(backs):.2f} s, "
                  f"over 3 s: {sum(1 for b in backs if b > 3)}")
        floors = [f["floor"] for f in real if f.get("floor") is not None]
        if floors:
            print(f"  the floor (a raw socket, connect to the first audio byte once the part was "
                  f"back): median {statistics.median(floors):.2f} s, max {max(floors):.2f} s")
        print(f"  mpv (the peer) ended {self.peer_exits} times and was started again")
        print(f"  faults after which sound never came back by itself: {len(never)}; "
              f"app exits: {len(exits)}")
        print(f"  MPRIS 'Playing' while silent, longest run: "
              f"{max((m['longest_play_silent'] for m in self.minutes), default=0)} s")
        late = [r for r in rss if r[0] > 10]
        if len(late) >= 2:
            xs = np.array([r[0] for r in late], dtype=float)
            ys = np.array([r[1] for r in late])
            slope = np.polyfit(xs, ys, 1)[0] * 60
            print(f"  resident size: {rss[0][1]:.1f} MB at minute {rss[0][0]}, "
                  f"{late[0][1]:.1f} MB at minute {late[0][0]}, {rss[-1][1]:.1f} MB at minute "
                  f"{rss[-1][0]}; growth after minute 10: {slope:+.2f} MB/h (least squares)")
        if cpu:
            print(f"  CPU (share of one core, per minute, faults included): mean "
                  f"{statistics.mean(cpu):.2f} %, median {statistics.median(cpu):.2f} %, "
                  f"max {max(cpu):.2f} %" +
                  (f"; mpv beside it: mean {statistics.mean(pcpu):.2f} %, median "
                   f"{statistics.median(pcpu):.2f} %" if pcpu else ""))
        outs = [f for f in self.faults if f.get("requests") is not None and f["down_back"] > 0]
        if outs:
            total_req = sum(f["requests"] for f in outs)
            total_s = sum(f["down_back"] for f in outs)
            print(f"  requests to the stream server during outages: {total_req} in "
                  f"{total_s:.0f} s of outage ({total_req / total_s:.3f}/s)")
            for f in outs:
                if f["kind"] == "long-cut":
                    print(f"  the long cut ({f['down_back']:.0f} s): {f['requests']} requests, "
                          f"one per {f['down_back'] / max(1, f['requests']):.2f} s")
        sw = [f["after_back"] for f in self.faults if f.get("kind") == "switch" and
              f.get("after_back") is not None]
        if sw:
            print(f"  station switches through MPRIS, next to the new station's sound: median "
                  f"{statistics.median(sw):.2f} s, max {max(sw):.2f} s")
        with open(os.path.join(self.a.runtime, "soak.json"), "w") as out:
            json.dump({"faults": self.faults, "minutes": self.minutes, "mpris": self.mpris},
                      out, default=str)
        sys.stdout.flush()

    def close(self):
        self.stop.set()
        for p in (self.app, self.peer, self.standins):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        self.monitor.stop()
        subprocess.run(["ip", "link", "set", "lo", "up"], check=False)


def longest_run(rows):
    best = run = 0
    for _, status, heard in rows:
        run = run + 1 if status == "Playing" and not heard else 0
        best = max(best, run)
    return best


def fmt(v, unit=" s", digits=1):
    return "-" if v is None else f"{v:.{digits}f}{unit}"


def print_fault_header():
    print("Per fault (times in s; 'after back' = sound heard again after the part was back, or "
          "after the silence began when it began later)")
    print(f"{'#':>3} {'clock':8} {'fault':16} {'detail':18} {'station':8} {'down->back':>10} "
          f"{'silence':>8} {'after back':>10} {'floor':>6} {'requests':>8}", flush=True)


def print_fault(n, f):
    req = "-" if f.get("requests") is None else str(f["requests"])
    print(f"{n:>3} {time.strftime('%H:%M:%S', time.localtime(f['wall_down']))} "
          f"{f['kind']:16} {f['detail']:18} {f['station'] or '-':8} "
          f"{f['down_back']:>10.1f} {fmt(f['silence'], ''):>8} {fmt(f['after_back'], '', 2):>10} "
          f"{fmt(f.get('floor'), '', 2):>6} {req:>8}" + ("" if f["app_alive"] else "  APP GONE"), flush=True)


def print_minute(m, flush=False):
    parts = m.get("rss_parts") or {}
    split = " ".join(f"{k} {parts[k]:.1f}" for k in ("anon", "file", "shmem") if k in parts)
    print(f"minute {m['minute']:>4}: RSS {fmt(m['rss'], ' MB'):>9}"
          + (f" ({split})" if split else "") + f", CPU {fmt(m['cpu'], ' %'):>7}"
          f" (mpv {fmt(m['peer_cpu'], ' %')}, {fmt(m['peer_rss'], ' MB')}); MPRIS Playing+heard "
          f"{m['play_heard']:>2}, Playing+silent {m['play_silent']:>2} (longest "
          f"{m['longest_play_silent']} s), Paused+silent {m['paused_silent']:>2}, "
          f"Paused+heard {m['paused_heard']:>2}; faults {m['faults']}", flush=flush)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--app", required=True)
    p.add_argument("--runtime", required=True)
    p.add_argument("--net-runtime", required=True)
    p.add_argument("--ctl", required=True)
    p.add_argument("--standins", required=True)
    p.add_argument("--sink", default="olvani_null")
    p.add_argument("--peer-sink", default="olvani_peer")
    p.add_argument("--minutes", type=float, default=30)
    p.add_argument("--seed", type=int, default=int(time.time()))
    p.add_argument("--gap-min", type=float, default=20)
    p.add_argument("--gap-max", type=float, default=70)
    p.add_argument("--long-cut", type=int, default=0)
    p.add_argument("--network-change", action="store_true")
    a = p.parse_args()
    print(f"seed {a.seed}, {a.minutes:g} minutes, faults every {a.gap_min:g}-{a.gap_max:g} s"
          + (f", one cut of {a.long_cut} s half-way" if a.long_cut else ""), flush=True)
    # Ended by a signal (a background job ignores SIGINT), it still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGINT, signal.default_int_handler)
    soak = Soak(a)
    try:
        soak.run()
    finally:
        soak.close()


if __name__ == "__main__":
    main()
