"""Starts a private olvani-network on free loopback ports for one test module.

Standard library only. The build folder comes from the command line (--build-dir), CTest
passes it; the remaining arguments go to unittest.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NETWORK = os.path.join(REPO, "network", "olvani-network")
CTL = os.path.join(REPO, "network", "olvani-network-ctl")

STATION_FREQ = {"pop": 440.0, "rock": 554.0, "schlager": 659.0, "live": 880.0}


def free_ports(n):
    """n distinct ports that were free a moment ago (never the network's defaults)."""
    socks, ports = [], []
    while len(ports) < n:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        socks.append(s)
        if port not in (18470, 18471, 18472) and port not in ports:
            ports.append(port)
    for s in socks:
        s.close()
    return ports


class Response:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))


def http(method, url, body=None, headers=None, timeout=10):
    """One request; returns a Response for every HTTP status (errors included)."""
    req = urllib.request.Request(url, data=body, method=method, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return Response(r.status, r.headers, r.read())
    except urllib.error.HTTPError as e:
        return Response(e.code, e.headers, e.read())


def wait_for(predicate, timeout=15.0, step=0.1):
    """Polls predicate until it returns a true value; returns that value or None."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


class Network:
    def __init__(self, build_dir, rotate_seconds=20):
        self.build_dir = build_dir
        self.api_port, self.stream_port, self.icecast_port = free_ports(3)
        self.tmp = tempfile.mkdtemp(prefix="olvani-nettest.")
        self.runtime = os.path.join(self.tmp, "rt")
        self.ready_file = os.path.join(self.tmp, "ready")
        self.output = open(os.path.join(self.tmp, "network.out"), "w+")
        self.rotate_seconds = rotate_seconds
        self.proc = None
        self.ready_seconds = None

    @property
    def api(self):
        return f"http://127.0.0.1:{self.api_port}"

    @property
    def stream(self):
        return f"http://127.0.0.1:{self.stream_port}"

    @property
    def icecast(self):
        return f"http://127.0.0.1:{self.icecast_port}"

    def start(self):
        t0 = time.monotonic()
        self.proc = subprocess.Popen(
            [NETWORK, "--build-dir", self.build_dir, "--api-port", str(self.api_port),
             "--stream-port", str(self.stream_port), "--icecast-port", str(self.icecast_port),
             "--runtime-dir", self.runtime, "--ready-file", self.ready_file,
             "--rotate-seconds", str(self.rotate_seconds)],
            stdout=self.output, stderr=subprocess.STDOUT)
        ok = wait_for(lambda: os.path.exists(self.ready_file) or self.proc.poll() is not None,
                      timeout=60)
        if not ok or not os.path.exists(self.ready_file):
            self.stop()
            raise RuntimeError("network did not get ready:\n" + self.log())
        self.ready_seconds = time.monotonic() - t0

    def log(self):
        self.output.flush()
        self.output.seek(0)
        return self.output.read()

    def ctl(self, *args, check=True):
        r = subprocess.run([CTL, self.runtime, *args], capture_output=True, text=True, timeout=60)
        if check and r.returncode != 0:
            raise AssertionError(f"ctl {args} failed: {r.stdout}{r.stderr}")
        return r

    @property
    def db(self):
        return os.path.join(self.runtime, "requests.sqlite")

    def api_pid(self):
        """The pid of the running API server (both listeners)."""
        return api_pid(self.runtime)

    def statuses(self):
        r = http("GET", self.stream + "/api/stream/statuses")
        return r.json() if r.status == 200 else None

    def processes(self):
        """Processes whose command line mentions this network's runtime folder."""
        out = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True, text=True).stdout
        return [line for line in out.splitlines() if self.runtime in line]

    def stop(self):
        """SIGTERM, as scripts/run sends it; returns the processes left behind."""
        left = []
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            left = wait_for(lambda: not self.processes(), timeout=5) and [] or self.processes()
        self.output.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return left


class NetworkTestCase(unittest.TestCase):
    """Test cases that share one network, started for the class."""

    @classmethod
    def setUpClass(cls):
        cls.net = Network(build_dir())
        cls.net.start()

    @classmethod
    def tearDownClass(cls):
        left = cls.net.stop()
        assert not left, f"processes left behind: {left}"


def song_request(**fields):
    """A valid POST body for /fm/api/requests, with fields replaced."""
    doc = {"artist": "Hafenkinder", "title": "Möwen über Kiel", "requester": "Ute",
           "message": None, "spotifyUrl": None}
    doc.update(fields)
    return json.dumps(doc).encode("utf-8")


def api_pid(runtime):
    """The pid of the API server of the network in runtime folder `runtime`."""
    with open(os.path.join(runtime, "pids", "api.pid")) as f:
        return int(f.read().strip())


def memory_kib(pid, key):
    """VmRSS (now) or VmHWM (peak) of a process, in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise KeyError(key)


def parse_reply(reply):
    """(status, JSON body or None) of a raw HTTP reply; status 0 when there was none."""
    if not reply.startswith(b"HTTP/1."):
        return 0, None
    head, _, body = reply.partition(b"\r\n\r\n")
    status = int(head.split()[1])
    try:
        return status, json.loads(body.decode("utf-8"))
    except ValueError:
        return status, None


def push_until_answered(port, head, piece, max_bytes, seconds=20):
    """Sends head, then piece after piece (at most max_bytes, for at most `seconds`) until the
    server answers or closes; returns the raw reply (b"" when none came)."""
    end = time.monotonic() + seconds
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            s.sendall(head)
            sent = 0
            s.setblocking(False)
            while sent < max_bytes and time.monotonic() < end:
                try:
                    if s.recv(1, socket.MSG_PEEK):
                        break
                except BlockingIOError:
                    pass
                except OSError:
                    break
                try:
                    sent += s.send(piece)
                except BlockingIOError:
                    time.sleep(0.001)
                except OSError:
                    break  # closed after its answer; the answer may still be there to read
            s.settimeout(5)
            reply = b""
            try:
                while len(reply) < 65536:
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    reply += chunk
            except OSError:
                pass
            return reply
    except OSError:
        return b""


def main(test_module_globals):
    """Runs the module's tests; the build folder is taken from --build-dir."""
    args = sys.argv[1:]
    if "--build-dir" not in args:
        sys.exit("usage: test.py --build-dir DIR [unittest args]")
    i = args.index("--build-dir")
    os.environ["OLVANI_TEST_BUILD_DIR"] = os.path.abspath(args[i + 1])
    del args[i:i + 2]
    unittest.main(module=test_module_globals["__name__"], argv=[sys.argv[0], *args],
                  verbosity=2)


def build_dir():
    return os.environ["OLVANI_TEST_BUILD_DIR"]


def quote(value):
    return urllib.parse.quote_plus(value)
