"""The desktop a user has, for the tests that drive the real app (CTest label "desktop").

One Session per test file: Xvfb at 1280x800 with the openbox window manager, a private session
bus (with the accessibility bus it activates), PulseAudio with a null sink, and, unless told
otherwise, the local radio network on the ports the build's constants name (the app reads no
configuration, so it talks to those). The app binary is started in it as often as a test needs,
with the user's folders (preferences, window state) of the session: a fresh user unless a test
keeps them. Input goes through XTest (bench/app/desktop.py), sound is heard at the null sink's
monitor (bench/app/tone.py), what is shown is read from the screen's pixels and through AT-SPI.

Run by CTest as: python3 test_x.py --build-dir BUILD [unittest arguments]. As root it runs in
a network namespace of its own, so a scripts/run of the user or another test on the same ports
is none of its business. A test file exits with 77 (skipped) when the desktop's tools are
missing or, outside a namespace of its own, the network's ports are taken.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "bench", "app"))

SKIP = 77
SINK = "desktop_null"
MPRIS = "olvani_fm"
# The app's id: its AT-SPI name and the folder of its preferences and window place.
APP_ID = "de.olvani.OlvaniFM"
STATION_FREQ = {"pop": 440.0, "rock": 554.0, "schlager": 659.0, "live": 880.0}
# What the tests must not inherit: the caller's desktop and any renderer or platform override
# (scripts/test runs the other tests offscreen with the software renderer).
INHERITED_OUT = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER",
                 "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "XAUTHORITY",
                 "AT_SPI_BUS_ADDRESS")
TOOLS = ("Xvfb", "openbox", "dbus-daemon", "pulseaudio", "pactl", "parec", "playerctl",
         "xdotool", "xprop", "xwininfo")


class Skip(Exception):
    pass


def build_dir_from_args():
    """--build-dir DIR from the command line (removed from sys.argv for unittest)."""
    if "--build-dir" not in sys.argv:
        sys.exit("usage: %s --build-dir BUILD [unittest arguments]" % sys.argv[0])
    i = sys.argv.index("--build-dir")
    build = os.path.abspath(sys.argv[i + 1])
    del sys.argv[i:i + 2]
    return build


def wait_for(predicate, timeout=15.0, step=0.1):
    """Polls predicate until it returns a true value; returns that value or None."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


def cache_port(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.rstrip().rstrip("/").rsplit(":", 1)[1])
    raise RuntimeError(f"{name} is not in the build's cache")


def port_user(port):
    """The pid (or '?') of whatever listens on 127.0.0.1:port, or None when it is free."""
    s = socket.socket()
    try:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        return None
    except OSError:
        out = subprocess.run(["ss", "-Hltnp", f"sport = :{port}"], capture_output=True,
                             text=True).stdout
        return out.split("pid=")[1].split(",")[0] if "pid=" in out else "?"
    finally:
        s.close()


class Session:
    def __init__(self, build, network=True):
        self.build = build
        self.with_network = network
        self.tmp = tempfile.mkdtemp(prefix="olvani-desktop.")
        self.procs = []
        self.env = {}
        self.net_runtime = os.path.join(self.tmp, "network")

    # --- start and stop ---------------------------------------------------------------------

    def start(self):
        missing = [t for t in TOOLS if not shutil.which(t)]
        if missing:
            raise Skip("missing tools: " + ", ".join(missing))
        self.ports = [cache_port(self.build, "OLVANI_API_BASE_URL"),
                      cache_port(self.build, "OLVANI_STREAM_BASE_URL")]
        self.ports.append(self.ports[1] + 1)
        for port in self.ports:
            user = port_user(port)
            if user:
                raise Skip(f"port {port} is taken (pid {user}); is scripts/run running?")
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "xdg")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700)
        env = {k: v for k, v in os.environ.items() if k not in INHERITED_OUT}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_STATE_HOME=os.path.join(home, ".local", "state"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   # The desktop's notification settings come from a file of this session.
                   GSETTINGS_BACKEND="keyfile", NO_AT_BRIDGE="0")
        self.env = env
        self._start_x()
        self._start_bus()
        self._start_pulse()
        # This process reads the screen, the bus and the sound server of the session too.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"):
            os.environ[key] = self.env[key]
        if self.with_network:
            self._start_network()
        from desktop import Desktop  # reads DISPLAY
        self.desktop = Desktop()

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in reversed(self.procs):
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def spawn(self, args, log, env=None, **kw):
        with open(os.path.join(self.tmp, log), "ab") as out:
            proc = subprocess.Popen(args, env=env or self.env, stdout=out,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    start_new_session=True, **kw)
        self.procs.append(proc)
        return proc

    def _start_x(self):
        r, w = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24", "-nolisten",
                    "tcp"], "xvfb.log", pass_fds=(w,))
        os.close(w)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            raise RuntimeError("Xvfb did not report a display")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self._start_window_manager()

    def _start_window_manager(self):
        # On a loaded two-core machine openbox can take many seconds to claim the screen, and
        # now and then it exits early; it gets a second start before the session gives up.
        def managed():
            return "window id" in subprocess.run(
                ["xprop", "-root", "-display", self.env["DISPLAY"], "_NET_SUPPORTING_WM_CHECK"],
                capture_output=True, text=True).stdout
        for _ in range(2):
            wm = self.spawn(["openbox", "--sm-disable"], "openbox.log")
            if wait_for(lambda: managed() or wm.poll() is not None, 45, 0.2) and managed():
                return
            if wm.poll() is None:
                break
        raise RuntimeError("openbox did not take the display: " + self.log("openbox.log")[-400:])

    def _start_bus(self):
        proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.procs.append(proc)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = proc.stdout.readline().decode().strip()
        proc.stdout.close()
        if not self.env["DBUS_SESSION_BUS_ADDRESS"]:
            raise RuntimeError("dbus-daemon did not start")

    def _start_pulse(self):
        pulse = os.path.join(self.tmp, "pulse")
        os.makedirs(pulse)
        socket_path = os.path.join(pulse, "native")
        env = dict(self.env, PULSE_RUNTIME_PATH=os.path.join(pulse, "runtime"),
                   PULSE_STATE_PATH=os.path.join(pulse, "state"))
        self.spawn(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                    "-n", f"--load=module-native-protocol-unix socket={socket_path} "
                    "auth-anonymous=1", f"--load=module-null-sink sink_name={SINK}",
                    "--load=module-always-sink"], "pulse.log", env=env)
        self.env["PULSE_SERVER"] = "unix:" + socket_path
        if not wait_for(lambda: self.pactl("info"), 10):
            raise RuntimeError("pulseaudio did not start")
        self.pactl("set-default-sink", SINK)

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.env, capture_output=True).returncode == 0

    def _start_network(self):
        ready = os.path.join(self.tmp, "network.ready")
        proc = self.spawn([os.path.join(REPO, "network", "olvani-network"), "--build-dir",
                           self.build, "--api-port", str(self.ports[0]), "--stream-port",
                           str(self.ports[1]), "--icecast-port", str(self.ports[2]),
                           "--runtime-dir", self.net_runtime, "--ready-file", ready],
                          "network.log")
        if not wait_for(lambda: os.path.exists(ready) or proc.poll() is not None, 40):
            raise RuntimeError("the local network did not get ready")
        if proc.poll() is not None:
            raise RuntimeError("the local network failed: " + self.log("network.log")[-400:])

    # --- helpers ----------------------------------------------------------------------------

    def log(self, name):
        with open(os.path.join(self.tmp, name), errors="replace") as f:
            return f.read()

    def network_ctl(self, *args):
        subprocess.run([os.path.join(REPO, "network", "olvani-network-ctl"), self.net_runtime,
                        *args], check=True, capture_output=True, timeout=30)

    def api_hits(self, path):
        """How often the API server was asked for `path` so far (its access log)."""
        try:
            with open(os.path.join(self.net_runtime, "logs", "api.log"), errors="replace") as f:
                return sum(1 for line in f if f" {path}" in line)
        except FileNotFoundError:
            return 0

    def config_path(self, *parts):
        return os.path.join(self.env["XDG_CONFIG_HOME"], *parts)

    def state_path(self, *parts):
        return os.path.join(self.env["XDG_STATE_HOME"], *parts)

    def data_path(self, *parts):
        return os.path.join(self.env["XDG_DATA_HOME"], *parts)

    def forget_user(self):
        """A new user: no preferences, no window place, no lists of their own (reminders, kept
        songs), notifications allowed."""
        for path in (self.config_path(APP_ID), self.state_path(APP_ID), self.data_path(APP_ID),
                     self.config_path("glib-2.0")):
            shutil.rmtree(path, ignore_errors=True)

    def notifications_off(self):
        """The desktop's notification settings say no (GNOME's keys, in the session's file)."""
        folder = self.config_path("glib-2.0", "settings")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            f.write("[org/gnome/desktop/notifications]\nshow-banners=false\n")

    def mpris_status(self):
        out = subprocess.run(["playerctl", "-p", MPRIS, "status"], env=self.env,
                             capture_output=True, text=True, timeout=10)
        return out.stdout.strip()

    def on_bus(self):
        out = subprocess.run(["playerctl", "-l"], env=self.env, capture_output=True, text=True,
                             timeout=10)
        return MPRIS in out.stdout.split()

    def cursor_image(self):
        """The pointer's current image (XFixes), as bytes to compare."""
        d = self.desktop.d
        if not getattr(self, "_xfixes", False):
            d.xfixes_query_version()  # XFixes answers nothing before a client names its version
            self._xfixes = True
        reply = d.xfixes_get_cursor_image(self.desktop.root)
        return (reply.width, reply.height, reply.xhot, reply.yhot, bytes(
            b for pixel in reply.cursor_image for b in int(pixel).to_bytes(4, "little")))


def accessibles(role=None, name=None, prefix=None, timeout=20.0, showing=True):
    """The nodes of the app's AT-SPI tree with this role (a pyatspi ROLE_ name without the
    prefix, e.g. "PUSH_BUTTON") and name (or name prefix), once there is one; [] after
    `timeout`."""
    import pyatspi
    from a11y import _app_nodes

    want = getattr(pyatspi, "ROLE_" + role) if role else None

    def matches(node):
        label = node.name or ""
        return ((name is None or label == name) and
                (prefix is None or label.startswith(prefix)) and
                (want is None or node.getRole() == want) and
                (not showing or node.getState().contains(pyatspi.STATE_SHOWING)))

    def look():
        found = []
        try:
            for node in _app_nodes((APP_ID,)):
                try:
                    if matches(node):
                        found.append(node)
                except Exception:
                    continue
        except Exception:
            return []
        return found

    return wait_for(look, timeout, 0.2) or []


def accessible(role=None, name=None, prefix=None, timeout=20.0, showing=True):
    """The first of accessibles(...), or None."""
    found = accessibles(role, name, prefix, timeout, showing)
    return found[0] if found else None


def extents(node):
    """(x, y, width, height) of a node on the screen."""
    import pyatspi
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def centre(node):
    x, y, w, h = extents(node)
    return x + w / 2, y + h / 2


def has_state(node, state):
    import pyatspi
    return node.getState().contains(getattr(pyatspi, "STATE_" + state))


class App:
    """One start of the app binary in the session."""

    def __init__(self, session, extra_env=None, accessible=True):
        self.session = session
        env = dict(session.env)
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.update(extra_env or {})
        self.log_name = f"app-{int(time.time() * 1000)}.log"
        self.proc = session.spawn([os.path.join(session.build, "runner", "olvani-fm")],
                                  self.log_name, env=env)
        self.wid = None

    def log(self):
        return self.session.log(self.log_name)

    def wait_window(self, timeout=30):
        """The app's top-level window, once it is mapped; also waits for the media controls."""
        from desktop import window_pid

        def find():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Olvani FM$"],
                                 env=self.session.env, capture_output=True, text=True).stdout
            return next((w for w in out.split() if window_pid(w) == self.proc.pid), None)

        self.wid = wait_for(find, timeout)
        if not self.wid:
            raise AssertionError("no window within %d s:\n%s" % (timeout, self.log()[-2000:]))
        if not wait_for(self.session.on_bus, timeout):
            raise AssertionError("not on the session bus:\n" + self.log()[-2000:])
        self.activate()
        return self.wid

    def activate(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.wid], env=self.session.env,
                       capture_output=True, timeout=10)

    def origin(self):
        from desktop import window_origin
        return window_origin(self.wid)

    def geometry(self):
        """(x, y, width, height) of the content and (left, right, top, bottom) of the frame."""
        out = subprocess.run(["xwininfo", "-id", self.wid], env=self.session.env,
                             capture_output=True, text=True).stdout
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        content = tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                   "Width", "Height"))
        extents = subprocess.run(["xprop", "-id", self.wid, "_NET_FRAME_EXTENTS"],
                                 env=self.session.env, capture_output=True, text=True).stdout
        frame = tuple(int(v) for v in extents.split("=")[1].split(",")) if "=" in extents \
            else (0, 0, 0, 0)
        return content, frame

    def close(self, timeout=15):
        """As the user closes it: Alt+F4 to the window (openbox closes the window)."""
        if self.proc.poll() is None and self.wid:
            self.activate()
            subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"],
                           env=self.session.env, timeout=10)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the app did not end after its window was closed")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class DesktopTestCase(unittest.TestCase):
    """Starts one Session for the test class; `network` says whether it runs the network."""

    network = True
    build = None
    # Whether the class listens for the stations' tones at the sink's monitor (cls.monitor).
    listens = False
    monitor = None

    @classmethod
    def setUpClass(cls):
        cls.session = Session(cls.build, network=cls.network)
        try:
            cls.session.start()
        except Skip as e:
            cls.session.stop()
            print(f"SKIP: {e}", file=sys.stderr)
            sys.exit(SKIP)
        except Exception:
            cls.session.stop()
            raise
        cls.desktop = cls.session.desktop
        if cls.listens:
            from tone import Monitor
            cls.monitor = Monitor(SINK)
            cls.monitor.start()

    @classmethod
    def tearDownClass(cls):
        if cls.monitor:
            cls.monitor.stop()
        cls.session.stop()

    def setUp(self):
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.kill()

    def start_app(self, fresh=True, extra_env=None):
        """The app as a new user starts it (unless `fresh` is false), its window found."""
        if fresh:
            self.session.forget_user()
        app = App(self.session, extra_env)
        self.apps.append(app)
        app.wait_window()
        return app


def own_namespace():
    """Re-runs this test file in a network namespace of its own where it can (as root); there
    the network's ports are free whatever else runs."""
    if os.environ.get("OLVANI_DESKTOP_NAMESPACE") == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("ip"):
        return
    env = dict(os.environ, OLVANI_DESKTOP_NAMESPACE="1")
    os.execvpe("unshare", ["unshare", "-n", sys.executable, *sys.argv], env)


def main():
    own_namespace()
    DesktopTestCase.build = build_dir_from_args()
    # The bindings of AT-SPI and X warn about their own deprecations and sockets.
    unittest.main(verbosity=2, warnings="ignore")
