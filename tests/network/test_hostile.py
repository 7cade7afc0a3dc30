"""The API server under hostile clients: slow headers, oversized bodies and headers, a database
locked by another process. Every loop is bounded in time and bytes."""

import concurrent.futures
import socket
import sqlite3
import threading
import time

import network_fixture as nf
from network_fixture import http, memory_kib, parse_reply, push_until_answered
from network_fixture import song_request as request_body

JSON = {"Content-Type": "application/json"}
CAP = 16 * 1024


class HostileTest(nf.NetworkTestCase):
    def stored_artists(self):
        r = http("GET", self.net.api + "/fm/api/requests")
        self.assertEqual(r.status, 200)
        return [x["artist"] for x in r.json()]

    def test_slow_clients_starve_nobody_and_lose_their_connection_at_the_deadline(self):
        ports = (self.net.api_port, self.net.stream_port)
        request = b"GET /fm/api/stations HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"s" * 64
        slow = [socket.create_connection(("127.0.0.1", ports[i % 2]), timeout=5)
                for i in range(500)]
        opened = time.monotonic()
        stop = threading.Event()

        def trickle():  # one byte per connection every 3 s
            for byte in request:
                for s in slow:
                    try:
                        s.send(bytes([byte]))
                    except OSError:
                        pass
                if stop.wait(3):
                    return

        trickler = threading.Thread(target=trickle, daemon=True)
        trickler.start()
        # A legitimate slow client: its header takes 4 s, well inside the deadline.
        legit = {}

        def patient():
            with socket.create_connection(("127.0.0.1", self.net.api_port), timeout=5) as s:
                for piece in (b"GET /fm/api/sch", b"edule HTTP/1.1\r\n", b"Host: x\r\n",
                              b"Connection: close\r\n", b"\r\n"):
                    s.sendall(piece)
                    time.sleep(1)
                legit["reply"] = s.recv(200)

        patient_thread = threading.Thread(target=patient, daemon=True)
        patient_thread.start()
        try:
            statuses = []
            while time.monotonic() - opened < 7:
                statuses.append(http("GET", self.net.api + "/fm/api/stations", timeout=5).status)
                statuses.append(http("GET", self.net.stream + "/fm-logo.png", timeout=5).status)
            self.assertGreater(len(statuses), 20)
            self.assertEqual(set(statuses), {200})
            patient_thread.join(timeout=10)
            self.assertTrue(legit.get("reply", b"").startswith(b"HTTP/1.1 200"), legit)

            def open_count():
                n = 0
                for s in slow:
                    s.setblocking(False)
                    try:
                        n += 0 if s.recv(1) == b"" else 1
                    except BlockingIOError:
                        n += 1
                    except OSError:
                        pass
                return n

            # Still trickling before the deadline: nobody was cut off early...
            self.assertLess(time.monotonic() - opened, 9, "normal requests were held up")
            self.assertEqual(open_count(), 500)
            # ...and nobody is kept once the header deadline (10 s) has passed.
            closed = nf.wait_for(lambda: open_count() == 0,
                                 timeout=max(0.0, opened + 16 - time.monotonic()), step=0.5)
            self.assertTrue(closed, f"{open_count()} slow connections still open after 16 s")
        finally:
            stop.set()
            trickler.join(timeout=10)
            for s in slow:
                s.close()
        self.assertEqual(http("GET", self.net.api + "/fm/api/stations").status, 200)

    def test_bodies_over_the_cap_are_refused_however_framed(self):
        def chunked(data, size=1000):
            out = b""
            for i in range(0, len(data), size):
                part = data[i:i + size]
                out += b"%x\r\n%s\r\n" % (len(part), part)
            return out + b"0\r\n\r\n"

        # A valid request padded with JSON white space to exactly n bytes.
        def padded(n, artist):
            doc = request_body(artist=artist)
            return doc + b" " * (n - len(doc))

        post = b"POST /fm/api/requests HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        te = post + b"Transfer-Encoding: chunked\r\n\r\n"
        kib = b"400\r\n" + b"x" * 1024 + b"\r\n"
        cases = [
            ("chunked, 100 MB in 1 KiB chunks", te, kib, 100 << 20, 413),
            ("chunked, one 256 MiB chunk announced", te + b"10000000\r\n", b"y" * 4096,
             100 << 20, 413),
            ("Content-Length of 100 MB", post + b"Content-Length: 100000000\r\n\r\n",
             b"z" * 4096, 100 << 20, 413),
            ("chunked, exactly the cap", te + chunked(padded(CAP, "Genau am Limit")), b"", 0, 201),
            ("chunked, one byte over", te + chunked(padded(CAP + 1, "Knapp drüber")), b"", 0, 413),
        ]
        for name, head, piece, max_bytes, status in cases:
            with self.subTest(name):
                got, body = parse_reply(push_until_answered(self.net.api_port, head, piece,
                                                            max_bytes))
                self.assertEqual(got, status, body)
                if status != 201:
                    self.assertTrue(body["error"].strip())
        artists = self.stored_artists()
        self.assertIn("Genau am Limit", artists)
        self.assertNotIn("Knapp drüber", artists)

        # Four at once: the server's memory stays bounded while it refuses them.
        pid = self.net.api_pid()
        peak_before = memory_kib(pid, "VmHWM")
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            replies = list(pool.map(
                lambda _: push_until_answered(self.net.api_port, te, kib * 64, 100 << 20),
                range(4)))
        self.assertEqual([parse_reply(r)[0] for r in replies], [413] * 4)
        self.assertLess(memory_kib(pid, "VmHWM") - peak_before, 64 * 1024)

    def test_header_floods_are_refused_and_memory_returns(self):
        pid = self.net.api_pid()
        rss_before = memory_kib(pid, "VmRSS")
        get = b"GET /fm/api/stations HTTP/1.1\r\nHost: x\r\n"
        cases = [
            ("60,000 fields of 8 KB", get, b"X-Flood: " + b"f" * 8192 + b"\r\n", 60000 * 8203,
             431),
            ("one field of 64 KiB", get + b"X-Big: ", b"b" * 4096, 64 << 10, 431),
            ("fields of 4 KB in all: fine", get + b"".join(
                b"X-%d: %s\r\n" % (i, b"k" * 100) for i in range(40)) + b"\r\n", b"", 0, 200),
            ("request line of 20 KB", b"GET /" + b"a" * 20000, b"", 0, 414),
        ]
        for name, head, piece, max_bytes, status in cases:
            with self.subTest(name):
                got, body = parse_reply(push_until_answered(self.net.api_port, head, piece,
                                                            max_bytes))
                self.assertEqual(got, status)
                if status != 200:
                    self.assertTrue(body["error"].strip())
        self.assertEqual(http("GET", self.net.api + "/fm/api/stations").status, 200)
        self.assertLess(memory_kib(pid, "VmRSS") - rss_before, 16 * 1024)

    def test_a_locked_database_never_stores_an_unanswered_request(self):
        """Another process holds the write lock: reads go on, a write either gets 201 or is
        never stored, and the answer comes well inside the app's 10 s time-out."""
        for hold, status in ((1.0, 201), (8.0, 503)):
            with self.subTest(hold=hold):
                artist = f"Gesperrt {hold}"
                locker = sqlite3.connect(self.net.db, isolation_level=None, timeout=5,
                                         check_same_thread=False)
                locker.execute("BEGIN IMMEDIATE")
                released = threading.Timer(hold, lambda: locker.execute("ROLLBACK"))
                released.start()
                try:
                    with concurrent.futures.ThreadPoolExecutor(6) as pool:
                        posts = [pool.submit(http, "POST", self.net.api + "/fm/api/requests",
                                             request_body(artist=artist, requester=f"H{i}"),
                                             JSON, 10) for i in range(5)]
                        # Reads do not queue behind the locked writer.
                        t0 = time.monotonic()
                        read = http("GET", self.net.api + "/fm/api/requests", timeout=10)
                        self.assertEqual(read.status, 200)
                        self.assertLess(time.monotonic() - t0, 2)
                        answers = [p.result() for p in posts]
                finally:
                    released.join()
                    locker.close()
                self.assertEqual([a.status for a in answers], [status] * 5)
                if status == 503:
                    self.assertTrue(all(a.json()["error"].strip() for a in answers))
                # Long after the lock is gone, exactly the answered requests are there.
                time.sleep(1)
                self.assertEqual(self.stored_artists().count(artist), 5 if status == 201 else 0)
        self.assertEqual(http("POST", self.net.api + "/fm/api/requests", request_body(),
                              JSON).status, 201)


if __name__ == "__main__":
    nf.main(globals())
