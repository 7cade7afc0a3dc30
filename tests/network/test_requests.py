"""Song requests of the local network: storage in SQLite, validation, moderation, restarts."""

import concurrent.futures
import datetime

import network_fixture as nf
from network_fixture import http
from network_fixture import song_request as body

JSON = {"Content-Type": "application/json"}


class RequestTest(nf.NetworkTestCase):
    def post(self, data, headers=JSON):
        return http("POST", self.net.api + "/fm/api/requests", data, headers)

    def listed(self):
        r = http("GET", self.net.api + "/fm/api/requests")
        self.assertEqual(r.status, 200)
        return r.json()

    def test_round_trip_newest_first(self):
        first = self.post(body(title="Erster", message="Grüße an alle!"))
        second = self.post(body(title="Zweiter", message="   ",
                                spotifyUrl="spotify:track:oHXuH3pWUZSJEfO0jY1TH9"))
        self.assertEqual((first.status, second.status), (201, 201))
        a, b = first.json(), second.json()
        self.assertEqual(a["status"], "pending")
        self.assertEqual(a["message"], "Grüße an alle!")
        self.assertIsNone(b["message"])  # blank after trimming
        self.assertEqual(b["spotifyUrl"], "spotify:track:oHXuH3pWUZSJEfO0jY1TH9")
        created = datetime.datetime.fromisoformat(a["createdAt"].replace("Z", "+00:00"))
        self.assertIsNotNone(created.tzinfo)
        age = datetime.datetime.now(datetime.timezone.utc) - created
        self.assertLess(abs(age.total_seconds()), 120)

        items = self.listed()
        ids = [r["id"] for r in items]
        self.assertLess(ids.index(b["id"]), ids.index(a["id"]))
        self.assertEqual(items[ids.index(a["id"])], a)

    def test_fifty_concurrent_posts_all_stored(self):
        def send(i):
            return self.post(body(artist=f"Parallel {i}", requester=f"Hörer {i}"))

        with concurrent.futures.ThreadPoolExecutor(max_workers=50) as pool:
            answers = list(pool.map(send, range(50)))
        self.assertEqual([r.status for r in answers], [201] * 50)
        ids = {r.json()["id"] for r in answers}
        self.assertEqual(len(ids), 50)
        stored = {r["id"]: r["artist"] for r in self.listed()}
        self.assertTrue(ids <= stored.keys())
        self.assertEqual({stored[i] for i in ids}, {f"Parallel {i}" for i in range(50)})

    def test_sql_metacharacters_stored_verbatim(self):
        fields = {"artist": "Robert'); DROP TABLE requests;--",
                  "title": 'Sag "Hallo" \\ 100% _ ; -- /* */',
                  "requester": "O'Brien \u00e4\u00f6\u00fc \U0001f3b5",
                  "message": "?1 ?2 :name @x $y NULL"}
        r = self.post(body(**fields))
        self.assertEqual(r.status, 201, r.body)
        stored = next(x for x in self.listed() if x["id"] == r.json()["id"])
        for key, value in fields.items():
            self.assertEqual(stored[key], value)

    def test_rejected_bodies(self):
        cases = [
            (b"nicht json", 400),
            (b'{"artist": "A", "title": ', 400),
            (b"[1, 2, 3]", 400),
            (b'"text"', 400),
            (body(requester=None), 400),
            (body(artist="   "), 400),
            (body(title=""), 400),
            (body(artist=42), 400),
            (body(message=["Liste"]), 400),
            (body(artist="x" * 201), 400),
            (body(message="m" * 501), 400),
            (b"\xff\xfe\x00invalid utf-8", 400),
            (body(message="y" * 20000), 413),
        ]
        for data, status in cases:
            with self.subTest(body=data[:60]):
                r = self.post(data)
                self.assertEqual(r.status, status, r.body)
                self.assertTrue(r.json()["error"].strip())
        # The limits count characters, not bytes.
        self.assertEqual(self.post(body(artist="ä" * 200)).status, 201)

    def test_unicode_blanks_are_trimmed_like_the_form_does(self):
        nbsp, ideo, zwsp = "\u00a0", "\u3000", "\u200b"
        missing = [
            ("artist", nbsp * 3),
            ("title", ideo),
            ("requester", zwsp + " " + zwsp),
            ("artist", "\u2003\u2009\u202f\ufeff\u2060\t"),
        ]
        for field, value in missing:
            with self.subTest(field=field, value=ascii(value)):
                r = self.post(body(**{field: value}))
                self.assertEqual(r.status, 400, r.body)
                self.assertTrue(r.json()["error"].strip())
        r = self.post(body(artist=nbsp + "Hafen" + nbsp + "kinder" + ideo,
                           title=zwsp + "Möwen" + zwsp, message=ideo + nbsp,
                           spotifyUrl="\u2028"))
        self.assertEqual(r.status, 201, r.body)
        stored = next(x for x in self.listed() if x["id"] == r.json()["id"])
        # Trimmed at the ends only; blank optional fields are null.
        self.assertEqual((stored["artist"], stored["title"]), ("Hafen\u00a0kinder", "Möwen"))
        self.assertIsNone(stored["message"])
        self.assertIsNone(stored["spotifyUrl"])

    def test_trailing_content_after_the_json_is_rejected(self):
        valid = body(artist="Nachlauf")
        for tail, status in ((b"\x00junk", 400), (b"\x00", 400), (b" x", 400), (b"{}", 400),
                             (b"\r\n\t ", 201)):
            with self.subTest(tail=tail):
                r = self.post(valid + tail)
                self.assertEqual(r.status, status, r.body)
        self.assertEqual([x["artist"] for x in self.listed()].count("Nachlauf"), 1)

    def test_survives_restart_and_moderation(self):
        r = self.post(body(artist="Überlebt", title="Den Neustart"))
        self.assertEqual(r.status, 201)
        rid = r.json()["id"]
        self.net.ctl("restart-api")
        self.assertIn(rid, [x["id"] for x in self.listed()])

        self.net.ctl("set-request-status", str(rid), "approved")
        stored = next(x for x in self.listed() if x["id"] == rid)
        self.assertEqual(stored["status"], "approved")
        for args in ((str(rid), "gespielt"), ("999999", "played"), ("abc", "played")):
            with self.subTest(args=args):
                self.assertNotEqual(self.net.ctl("set-request-status", *args,
                                                 check=False).returncode, 0)
        self.assertEqual(next(x for x in self.listed() if x["id"] == rid)["status"], "approved")


if __name__ == "__main__":
    nf.main(globals())
