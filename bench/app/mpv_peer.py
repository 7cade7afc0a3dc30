"""mpv as the peer player, driven through its JSON IPC socket."""

import json
import os
import socket
import subprocess
import time


class Mpv:
    def __init__(self, runtime_dir):
        self.sock_path = os.path.join(runtime_dir, "mpv.sock")
        self.proc = None
        self.sock = None

    def start(self):
        self.proc = subprocess.Popen(
            ["mpv", "--idle=yes", "--no-video", "--no-terminal", "--no-config",
             f"--input-ipc-server={self.sock_path}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(self.sock_path)
                return
            except OSError:
                self.sock.close()
                self.sock = None
                time.sleep(0.05)
        raise RuntimeError("mpv did not open its IPC socket")

    def command(self, *args):
        """Sends a command; returns the monotonic time just before it was written."""
        line = (json.dumps({"command": list(args)}) + "\n").encode()
        self._drain()
        t0 = time.monotonic()
        self.sock.sendall(line)
        return t0

    def _drain(self):
        """Reads the replies and events mpv sent so far (nobody needs them)."""
        self.sock.setblocking(False)
        try:
            while self.sock.recv(65536):
                pass
        except BlockingIOError:
            pass
        finally:
            self.sock.setblocking(True)

    def loadfile(self, url):
        return self.command("loadfile", url, "replace")

    def stop(self):
        self.command("stop")

    def quit(self):
        if self.proc and self.proc.poll() is None:
            try:
                self.command("quit")
                self.proc.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        if self.sock:
            self.sock.close()
