"""Icecast mounts, sources and the stream statuses of the local network."""

import array
import math
import os
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.request

import network_fixture as nf
from network_fixture import STATION_FREQ, http, wait_for

RATE = 16000


def goertzel_power(samples, freq):
    w = 2 * math.pi * freq / RATE
    c = 2 * math.cos(w)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + c * s1 - s2, s1
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / len(samples)


def decode_mount(url, seconds=1.0):
    """Reads a mount (Icecast's burst gives several seconds at once) and decodes it with
    GStreamer to 16 kHz mono samples."""
    with urllib.request.urlopen(url, timeout=5) as r:
        data = r.read(48000)
    with tempfile.TemporaryDirectory() as tmp:
        mp3, pcm = os.path.join(tmp, "in.mp3"), os.path.join(tmp, "out.raw")
        with open(mp3, "wb") as f:
            f.write(data)
        subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={mp3}", "!", "decodebin",
                        "!", "audioconvert", "!", "audioresample", "!",
                        f"audio/x-raw,format=S16LE,channels=1,rate={RATE}", "!", "filesink",
                        f"location={pcm}"], check=True, timeout=30, capture_output=True)
        samples = array.array("h", open(pcm, "rb").read())
    start = RATE // 4  # skip the decoder's start
    return samples[start:start + int(RATE * seconds)]


class Listener(threading.Thread):
    """A plain HTTP client that keeps reading a mount until stopped."""

    def __init__(self, url):
        super().__init__(daemon=True)
        self.url = url
        self.stop_flag = threading.Event()
        self.received = 0

    def run(self):
        with urllib.request.urlopen(self.url, timeout=5) as r:
            while not self.stop_flag.is_set():
                chunk = r.read(4096)
                if not chunk:
                    break
                self.received += len(chunk)


class StreamTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = nf.Network(nf.build_dir(), rotate_seconds=1)
        cls.net.start()

    @classmethod
    def tearDownClass(cls):
        left = cls.net.stop()
        assert not left, f"processes left behind: {left}"

    def test_each_mount_decodes_to_its_frequency(self):
        for station, freq in STATION_FREQ.items():
            with self.subTest(station=station):
                samples = decode_mount(f"{self.net.icecast}/{station}")
                self.assertGreater(len(samples), RATE // 2)
                power = {f: goertzel_power(samples, f) for f in STATION_FREQ.values()}
                others = max(p for f, p in power.items() if f != freq)
                self.assertGreater(power[freq], 100 * others, power)

    def test_statuses_document(self):
        statuses = self.net.statuses()
        self.assertEqual(set(statuses), set(STATION_FREQ))
        for station, s in statuses.items():
            with self.subTest(station=station):
                self.assertEqual(s["server_type"], "audio/mpeg")
                self.assertEqual(s["samplerate"], 44100)
                self.assertEqual((s["channels"], s["bitrate"]),
                                 (1, 64) if station == "live" else (2, 128))
                self.assertIsInstance(s["listeners"], int)
                self.assertIsInstance(s["listeners_peak"], int)

    def test_titles_rotate_and_split(self):
        seen = {}

        def collect():
            for station, s in (self.net.statuses() or {}).items():
                if "stream_title" in s:
                    seen.setdefault(station, set()).add(
                        (s["stream_title"], s.get("artist"), s.get("title")))
            return all(len(v) >= 2 for v in seen.values()) and len(seen) == 4

        self.assertTrue(wait_for(collect, timeout=15, step=0.3), seen)
        entries = [e for v in seen.values() for e in v]
        for stream_title, artist, title in entries:
            if artist is not None:
                self.assertEqual(f"{artist} - {title}", stream_title)
        self.assertTrue(any(a is not None for _, a, _ in entries))
        # Titles without " - " carry no artist; non-Latin-1 characters come through as UTF-8.
        bare = [t for t, a, _ in entries if a is None]
        self.assertTrue(bare)
        self.assertFalse(any("&#" in t for t, _, _ in entries), entries)

    def test_listener_count_rises_while_listening(self):
        before = self.net.statuses()["pop"]["listeners"]
        listener = Listener(f"{self.net.icecast}/pop")
        listener.start()
        try:
            raised = wait_for(lambda: self.net.statuses()["pop"]["listeners"] >= before + 1)
            self.assertTrue(raised)
            self.assertGreaterEqual(self.net.statuses()["pop"]["listeners_peak"], before + 1)
            self.assertTrue(wait_for(lambda: listener.received > 0))
        finally:
            listener.stop_flag.set()
            listener.join(timeout=5)
        self.assertTrue(wait_for(lambda: self.net.statuses()["pop"]["listeners"] == before))

    def test_stopped_source_disappears_then_returns(self):
        self.net.ctl("stop-source", "rock")
        try:
            self.assertTrue(wait_for(lambda: "rock" not in (self.net.statuses() or {"rock": 1})))
            self.assertEqual(http("GET", f"{self.net.icecast}/rock").status, 404)
            # A source stopped on purpose stays down; the others play on.
            time.sleep(1.0)
            statuses = self.net.statuses()
            self.assertNotIn("rock", statuses)
            self.assertEqual(set(statuses), set(STATION_FREQ) - {"rock"})
        finally:
            self.net.ctl("start-source", "rock")
        self.assertIn("rock", self.net.statuses())

    def test_supervisor_restarts_a_killed_source(self):
        pid_file = os.path.join(self.net.runtime, "pids", "source-schlager.pid")
        old = open(pid_file).read().strip()
        self.net.ctl("kill-source", "schlager")
        came_back = wait_for(lambda: open(pid_file).read().strip() != old
                             and "schlager" in (self.net.statuses() or {}))
        self.assertTrue(came_back, self.net.log())

    def test_sources_reconnect_after_icecast_restart(self):
        self.net.ctl("stop-icecast")
        self.assertEqual(http("GET", self.net.stream + "/api/stream/statuses").status, 502)
        self.net.ctl("start-icecast")
        back = time.monotonic()
        self.assertTrue(wait_for(lambda: set(self.net.statuses() or {}) == set(STATION_FREQ),
                                 timeout=20), self.net.log())
        print(f"all sources back {time.monotonic() - back:.2f} s after Icecast answered")

    def test_api_server_stop_and_start(self):
        self.net.ctl("stop-api")
        with self.assertRaises(OSError):
            urllib.request.urlopen(self.net.api + "/fm/api/stations", timeout=2)
        self.net.ctl("start-api")
        self.assertEqual(http("GET", self.net.api + "/fm/api/stations").status, 200)


if __name__ == "__main__":
    nf.main(globals())
