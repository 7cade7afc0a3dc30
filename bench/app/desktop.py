"""The desktop around the app as a user has it: its window, the pointer, real X input.

Input goes through the X server's XTest extension, as a physical mouse would: the pointer is
moved with xdotool, the timed button press and release are sent through XTest from this
process (so no helper process start lies inside a measurement). Minimising uses xdotool's
windowminimize, which asks the window manager, as the title bar's button does. Screen pixels are
read with GetImage, to see when a frame has reached the screen.
"""

import os
import subprocess
import time

import numpy as np
from Xlib import XK, X, display
from Xlib.ext import xtest


class Desktop:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.width = self.d.screen().width_in_pixels
        self.height = self.d.screen().height_in_pixels

    def move(self, x, y, timeout=2.0):
        """Moves the pointer there and waits until the X server has it there. (xdotool's
        `mousemove --sync` waits up to 15 s for a motion when the pointer is already there.)"""
        x, y = int(x), int(y)
        self.motion(x, y)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            p = self.root.query_pointer()
            if (p.root_x, p.root_y) == (x, y):
                return
            time.sleep(0.002)
        raise RuntimeError(f"the pointer did not move to {x},{y}")

    def _send(self, *events):
        """XTest events (type, button or keycode) in one go; returns the monotonic time just
        before the first."""
        t0 = time.monotonic()
        for kind, detail in events:
            xtest.fake_input(self.d, kind, detail)
        self.d.sync()
        return t0

    def click(self, button=1):
        """A click at the pointer (left unless told: 3 is the right button); returns the
        monotonic time just before the press."""
        return self._send((X.ButtonPress, button), (X.ButtonRelease, button))

    def press(self):
        return self._send((X.ButtonPress, 1))

    def release(self):
        return self._send((X.ButtonRelease, 1))

    def motion(self, x, y):
        """Moves the pointer as a mouse does (one motion event), with no helper process."""
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def drag(self, points, step=0.008, moves=None):
        """Button held along `points`, one motion event every `step` seconds; returns the
        times of the press and of the release. `moves`, a list, gets the time of each
        motion after the press."""
        self.motion(*points[0])
        t_press = self.press()
        for p in points[1:]:
            time.sleep(step)
            self.motion(*p)
            if moves is not None:
                moves.append(time.monotonic())
        return t_press, self.release()

    def tap_key(self, name):
        """One key press and release (an X keysym name such as Return) sent from this
        process; returns the monotonic time just before the press."""
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        return self._send((X.KeyPress, code), (X.KeyRelease, code))

    def key(self, *keys):
        """Key presses (xdotool names such as ctrl+2, Tab) to the focused window."""
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True, timeout=10)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "8", text], check=True, timeout=30)

    def patch(self, x, y, w, h):
        """Screen pixels of a rectangle as an array (h, w, 3) of RGB."""
        img = self.root.get_image(int(x), int(y), int(w), int(h), X.ZPixmap, 0xFFFFFFFF)
        a = np.frombuffer(img.data, dtype=np.uint8).reshape(int(h), int(w), 4)
        return a[:, :, 2::-1]

    def find_window(self, pid, name="Olvani FM", timeout=20.0):
        """The visible top-level window of the app (by title), once it is mapped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                                 capture_output=True, text=True).stdout.split()
            for wid in out:
                if window_pid(wid) in (pid, None):
                    return wid
            time.sleep(0.05)
        raise RuntimeError("the app's window did not appear")

    def minimise(self, wid):
        subprocess.run(["xdotool", "windowminimize", "--sync", wid], check=True, timeout=10)

    def restore(self, wid):
        subprocess.run(["xdotool", "windowactivate", wid], capture_output=True, timeout=10)
        deadline = time.monotonic() + 5
        while window_state(wid) != "Normal" and time.monotonic() < deadline:
            time.sleep(0.05)


def window_pid(wid):
    out = subprocess.run(["xprop", "-id", wid, "_NET_WM_PID"], capture_output=True,
                         text=True).stdout
    try:
        return int(out.split("=")[1])
    except (IndexError, ValueError):
        return None


def window_origin(wid):
    """Absolute position of the window's content on the screen."""
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    x = y = None
    for line in out.splitlines():
        if "Absolute upper-left X" in line:
            x = int(line.split(":")[1])
        if "Absolute upper-left Y" in line:
            y = int(line.split(":")[1])
    return x, y


def window_state(wid):
    """The window's ICCCM state: Normal, Iconic or Withdrawn."""
    out = subprocess.run(["xprop", "-id", wid, "WM_STATE"], capture_output=True, text=True).stdout
    for word in ("Iconic", "Normal", "Withdrawn"):
        if word in out:
            return word
    return "unknown"


def white_mask(pixels, level=215):
    return (pixels.min(axis=2) >= level)


class Process:
    """CPU time and memory of one process, read from /proc."""

    def __init__(self, pid):
        self.pid = pid
        self.hz = os.sysconf("SC_CLK_TCK")

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / self.hz

    def status_kb(self, key):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return 0

    def maps_library(self, name):
        """Whether a shared library whose file name starts with `name` is mapped."""
        with open(f"/proc/{self.pid}/maps") as f:
            return any(os.path.basename(line.split()[-1]).startswith(name)
                       for line in f if "/" in line)

    def cpu_share(self, seconds):
        """Share of one core used over the next `seconds` (0..1 per core)."""
        c0, t0 = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        c1, t1 = self.cpu_seconds(), time.monotonic()
        return (c1 - c0) / (t1 - t0)
