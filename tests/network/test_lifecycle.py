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
                    proc.terminate()  # lets the script stop its parts
                    try:
                        proc.wait(timeout=20)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                out.close()

    def test_restart_in_the_same_folder_after_a_hard_kill(self):
        net = nf.Network(nf.build_dir())
        net.start()
        try:
            # A second network in the same runtime folder must not touch the running one.
            second = subprocess.run([nf.NETWORK, "--build-dir", nf.build_dir(), "--runtime-dir",
                                     net.runtime, "--api-port", "1"],
                                    capture_output=True, text=True, timeout=30)
            self.assertNotEqual(second.returncode, 0)
            self.assertIn("already running", second.stderr)
            self.assertEqual(nf.http("GET", net.api + "/fm/api/stations").status, 200)

            # Killed hard, the script cannot stop Icecast; the next start in the folder does.
            net.proc.send_signal(signal.SIGKILL)
            net.proc.wait(timeout=10)
            self.assertTrue(wait_for(lambda: all("icecast2" in line for line in net.processes()),
                                     timeout=5), net.processes())
            os.remove(net.ready_file)
            net.start()
            statuses = wait_for(net.statuses)
            self.assertEqual(set(statuses), set(nf.STATION_FREQ))
            self.assertEqual(sum("icecast2" in line for line in net.processes()), 1)
        finally:
            self.assertEqual(net.stop(), [])


if __name__ == "__main__":
    nf.main(globals())
