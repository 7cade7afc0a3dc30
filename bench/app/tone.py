"""Listens at the sound server's monitor and tells when a station's tone becomes audible.

Every station of the local network sends a sine at its own frequency (network/README.md), so
the tone says which station sounds. The monitor of the sink is recorded with `parec` (mono,
44.1 kHz, small fragments); each fragment is stamped when it arrives, and the sample clock is
tied to the wall clock by the earliest arrival seen lately (the fragment that waited least).

The onset of a tone is where its amplitude, measured through a Hann window of 2048 samples
(46 ms, about 21 Hz per bin, so two stations 105 Hz apart do not mix), first reaches half of the
steady amplitude that follows; the time is the window's centre. Windows step by 32 samples.
"""

import contextlib
import os
import subprocess
import threading
import time

import numpy as np

RATE = 44100
WINDOW = 2048
HOP = 32
FULL_SCALE = 32768.0


class Monitor:
    """Records the monitor of `sink` for as long as it runs (keeps the last `keep` seconds)."""

    def __init__(self, sink, keep=40.0, relaxed_ms=21):
        self.sink = sink
        self.relaxed_ms = relaxed_ms
        self.keep_samples = int(keep * RATE)
        self._buf = np.zeros(self.keep_samples, dtype=np.int16)
        self._total = 0  # samples recorded since start
        self._arrivals = []  # (monotonic arrival, total samples after the fragment)
        self._lock = threading.Lock()
        self._proc = None
        self._thread = None
        self._window = np.hanning(WINDOW)
        self._wsum = self._window.sum()

    def start(self, latency_ms=5):
        # A recording in 5 ms fragments times an onset closely, but it also makes the sound
        # server run its sink in 5 ms periods, and every stream playing into it then wakes up
        # that often. CPU figures are therefore taken with the recording relaxed (below).
        with self._lock:
            self._arrivals.clear()  # a new recording starts a new sample clock
            started = self._total
        self._proc = subprocess.Popen(
            ["parec", f"--device={self.sink}.monitor", "--format=s16le", f"--rate={RATE}",
             "--channels=1", f"--latency-msec={latency_ms}", "--raw"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        deadline = time.monotonic() + 5
        while self._total - started < RATE // 10:
            if time.monotonic() > deadline:
                raise RuntimeError(f"no samples from {self.sink}.monitor")
            time.sleep(0.02)

    def stop(self):
        if self._proc:
            self._proc.terminate()
            self._proc.wait(3)
            self._proc = None
        if self._thread:
            self._thread.join(3)
            self._thread = None

    @contextlib.contextmanager
    def relaxed(self):
        """Records in larger fragments meanwhile: 21 ms unless told, the period of a desktop's
        sound server (PipeWire's default quantum, 1024 samples at 48 kHz) with no low-latency
        recorder attached. Levels can still be read."""
        self.stop()
        self.start(latency_ms=self.relaxed_ms)
        try:
            yield
        finally:
            self.stop()
            self.start()

    def _read(self):
        fd = self._proc.stdout.fileno()
        carry = b""
        while True:
            try:
                data = os.read(fd, 8192)
            except OSError:
                return
            now = time.monotonic()
            if not data:
                return
            data = carry + data
            usable = len(data) - len(data) % 2
            carry = data[usable:]
            samples = np.frombuffer(data[:usable], dtype=np.int16)
            with self._lock:
                n = len(samples)
                start = self._total % self.keep_samples
                first = min(n, self.keep_samples - start)
                self._buf[start:start + first] = samples[:first]
                if n > first:
                    self._buf[:n - first] = samples[first:]
                self._total += n
                self._arrivals.append((now, self._total))
                if len(self._arrivals) > 4000:
                    del self._arrivals[:2000]

    # The sample clock: time of sample n = offset + n / RATE.
    def _offset(self):
        recent = self._arrivals[-600:]
        return min(t - n / RATE for t, n in recent)

    def now_index(self):
        with self._lock:
            return self._total

    def index_at(self, t):
        with self._lock:
            return int(round((t - self._offset()) * RATE))

    def time_of(self, index):
        with self._lock:
            return self._offset() + index / RATE

    def samples(self, start, stop):
        """Samples [start, stop) as floats in -1..1 (what is still kept of them)."""
        with self._lock:
            start = max(start, self._total - self.keep_samples, 0)
            stop = min(stop, self._total)
            if stop <= start:
                return start, np.zeros(0)
            idx = np.arange(start, stop) % self.keep_samples
            return start, self._buf[idx].astype(np.float64) / FULL_SCALE

    def amplitudes(self, freq, start, stop, hop=HOP):
        """Amplitude of `freq` in windows beginning at start, start+hop, ... (window centres)."""
        first, x = self.samples(start, stop)
        if len(x) < WINDOW:
            return np.zeros(0), np.zeros(0)
        count = (len(x) - WINDOW) // hop + 1
        frames = np.lib.stride_tricks.sliding_window_view(x, WINDOW)[::hop][:count]
        n = np.arange(WINDOW)
        kernel = self._window * np.exp(-2j * np.pi * freq * n / RATE)
        amp = 2 * np.abs(frames @ kernel) / self._wsum
        centres = first + np.arange(count) * hop + WINDOW // 2
        return centres, amp

    def level(self, freqs, seconds=0.1):
        """The loudest of the `freqs` amplitudes over the last `seconds`."""
        end = self.now_index()
        start = end - int(seconds * RATE) - WINDOW
        best = 0.0
        for f in freqs:
            _, amp = self.amplitudes(f, start, end, hop=512)
            if len(amp):
                best = max(best, float(amp.max()))
        return best

    def wait_silence(self, freqs, quiet=0.01, hold=0.3, timeout=8.0):
        """Waits until none of `freqs` has been above `quiet` for `hold` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.level(freqs, hold) < quiet:
                return True
            time.sleep(0.05)
        return False

    def onset(self, freq, t0, timeout=8.0, heard=0.15, settle=0.4):
        """Seconds from t0 until `freq` became audible, or None.

        Waits until the tone is clearly there (amplitude `heard`), lets it settle, then finds
        the first window after t0 where it reached half of its steady amplitude.
        """
        start = self.index_at(t0) - WINDOW // 2
        deadline = t0 + timeout
        found = None
        scanned = start
        while time.monotonic() < deadline:
            time.sleep(0.02)
            end = self.now_index()
            centres, amp = self.amplitudes(freq, scanned, end, hop=256)
            hits = np.nonzero(amp >= heard)[0]
            if len(hits):
                found = int(centres[hits[0]])
                break
            if len(centres):
                scanned = int(centres[-1]) - WINDOW // 2 + 256
        if found is None:
            return None
        while self.now_index() < found + int(settle * RATE) + WINDOW:
            time.sleep(0.02)
        _, steady = self.amplitudes(freq, found + int(0.1 * RATE), found + int(settle * RATE))
        level = float(np.median(steady)) if len(steady) else heard
        centres, amp = self.amplitudes(freq, start, found + WINDOW)
        above = np.nonzero(amp >= 0.5 * level)[0]
        if not len(above):
            return None
        return self.time_of(int(centres[above[0]])) - t0

    def steady_level(self, freq, seconds=0.3):
        end = self.now_index()
        _, amp = self.amplitudes(freq, end - int(seconds * RATE), end)
        return float(np.median(amp)) if len(amp) else 0.0
