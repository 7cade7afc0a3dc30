"""Starting and stopping the whole network the way scripts/run does."""

import os
import re
import signal
import subprocess
import tempfile
import unittest

import network_fixture as nf
from network_fixture import wait_for


class LifecycleTest(unittest.TestCase):
    def test_sigint_stops_everything_and_removes_its_runtime_folder(self):
        api, stream, icecast = nf.free_ports(3)
        with tempfile.TemporaryDirectory() as tmp:
            ready = os.path.join(tmp, "network.ready")
            out = open(os.path.join(tmp, "out"), "w+")
            proc = subprocess.Popen(
                [nf.NETWORK, "--build-dir", nf.build_dir(), "--api-port", str(api),
                 "--stream-port", str(stream), "--icecast-port", str(icecast),
                 "--ready-file", ready], stdout=out, stderr=subprocess.STDOUT)
            try:
                self.assertTrue(wait_for(lambda: os.path.exists(ready) or proc.poll() is not None,
                                         timeout=60))
                self.assertTrue(os.path.exists(ready))
                out.seek(0)
                text = out.read()
                runtime = re.search(r"Runtime:\s+(\S+)", text).group(1)
                for url in (f"http://127.0.0.1:{api}", f"http://127.0.0.1:{stream}",
                            f"http://127.0.0.1:{icecast}"):
                    self.assertIn(url, text)

                def ours():
                    ps = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True,
                                        text=True).stdout
                    return [line for line in ps.splitlines() if runtime in line]

                # Icecast, the API server and four sources carry the runtime folder in their
                # command line.
                self.assertGreaterEqual(len(ours()), 6)

                # A second network on the same ports refuses to start.
                second = subprocess.run(
                    [nf.NETWORK, "--build-dir", nf.build_dir(), "--api-port", str(api),
                     "--stream-port", str(stream), "--icecast-port", str(icecast)],
                    capture_output=True, text=True, timeout=30)
                self.assertNotEqual(second.returncode, 0)
                self.assertIn("already in use", second.stderr)

                proc.send_signal(signal.SIGINT)
                self.assertEqual(proc.wait(timeout=20), 0)
                self.assertTrue(wait_for(lambda: not ours(), timeout=5), ours())
                self.assertFalse(os.path.exists(runtime))
                self.assertFalse(os.path.exists(ready))
            finally:
                if proc.poll() is None:
                    proc.kill()
                out.close()


if __name__ == "__main__":
    nf.main(globals())
