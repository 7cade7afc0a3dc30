"""The REST API and the stream server's API of the local network: shapes, codes, error bodies."""

import os
import socket
import time
import unittest

import network_fixture as nf
from network_fixture import http, quote

# The cities of the state screens, by state (names exactly as the app sends them).
STATE_CITIES = {
    "Schleswig-Holstein": ["Kiel", "Lübeck", "Flensburg", "Neumünster", "Norderstedt", "Husum"],
    "Hamburg": ["Hamburg", "Harburg", "Bergedorf", "Wandsbek"],
    "Mecklenburg-Vorpommern": ["Rostock", "Schwerin", "Neubrandenburg", "Stralsund",
                               "Greifswald", "Zingst"],
    "Niedersachsen": ["Hannover", "Braunschweig", "Oldenburg", "Osnabrück", "Wolfsburg",
                      "Göttingen", "Wilhelmshaven"],
    "Bremen": ["Bremen", "Bremerhaven"],
    "Brandenburg": ["Potsdam", "Cottbus", "Brandenburg an der Havel", "Frankfurt (Oder)",
                    "Oranienburg"],
    "Berlin": ["Berlin", "Spandau", "Köpenick"],
    "Nordrhein-Westfalen": ["Köln", "Düsseldorf", "Dortmund", "Essen", "Bonn", "Duisburg",
                            "Bochum", "Bielefeld", "Münster", "Aachen"],
    "Sachsen-Anhalt": ["Magdeburg", "Halle", "Dessau"],
    "Thüringen": ["Erfurt", "Jena", "Gera", "Weimar", "Suhl"],
    "Sachsen": ["Dresden", "Leipzig", "Chemnitz", "Zwickau", "Görlitz"],
    "Hessen": ["Frankfurt", "Wiesbaden", "Kassel", "Darmstadt", "Offenbach", "Gießen"],
    "Rheinland-Pfalz": ["Mainz", "Ludwigshafen", "Koblenz", "Trier", "Kaiserslautern"],
    "Saarland": ["Saarbrücken", "Neunkirchen", "Homburg", "Völklingen"],
    "Baden-Württemberg": ["Stuttgart", "Freiburg", "Karlsruhe", "Mannheim", "Heidelberg", "Ulm",
                          "Heilbronn"],
    "Bayern": ["München", "Nürnberg", "Oberstdorf", "Augsburg", "Würzburg", "Regensburg",
               "Ingolstadt", "Bayreuth", "Bamberg", "Passau"],
}
DAYS = ["Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"]
# A track of the local catalogue, and a well-formed id that is not in it.
KNOWN_ID = "oHXuH3pWUZSJEfO0jY1TH9"
UNKNOWN_ID = "0000000000000000000000"


class EndpointTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.net = nf.Network(nf.build_dir())
        cls.net.start()
        print(f"network ready after {cls.net.ready_seconds:.2f} s")

    @classmethod
    def tearDownClass(cls):
        left = cls.net.stop()
        assert not left, f"processes left behind: {left}"

    def assertJsonError(self, r, status):
        self.assertEqual(r.status, status, r.body)
        self.assertTrue(r.headers["Content-Type"].startswith("application/json"))
        error = r.json()["error"]
        self.assertIsInstance(error, str)
        self.assertTrue(error.strip())

    def test_stations(self):
        r = http("GET", self.net.api + "/fm/api/stations")
        self.assertEqual(r.status, 200)
        stations = r.json()["stations"]
        ids = [s["id"] for s in stations]
        self.assertTrue({"pop", "rock", "schlager", "live", "remix"} <= set(ids))
        self.assertGreater(len(set(ids)), 5)
        self.assertEqual(len(ids), len(set(ids)))
        self.assertEqual({s["availability"] for s in stations},
                         {"available", "coming_soon", "maintenance"})
        for s in stations:
            self.assertTrue(s["name"] and s["genre"])
            self.assertTrue(s["streamUrl"].startswith(self.net.icecast + "/"), s)
            if s["availability"] == "available":
                # An available station's mount plays MPEG audio.
                with nf.urllib.request.urlopen(s["streamUrl"], timeout=5) as audio:
                    self.assertEqual(audio.status, 200)
                    self.assertIn("audio/mpeg", audio.headers["Content-Type"])
                    self.assertGreater(len(audio.read(4096)), 0)

    def test_schedule_covers_the_week(self):
        r = http("GET", self.net.api + "/fm/api/schedule")
        self.assertEqual(r.status, 200)
        slots = r.json()
        self.assertIsInstance(slots, list)
        for s in slots:
            self.assertIn(s["day"], DAYS)
            for key in ("timeStart", "timeEnd"):
                self.assertRegex(s[key], r"^([01]\d|2[0-3]):[0-5]\d$")
            self.assertTrue(s["show"].strip() and s["host"].strip())
        self.assertEqual({s["day"] for s in slots}, set(DAYS))
        past_midnight = [s for s in slots if s["timeEnd"] <= s["timeStart"]]
        self.assertTrue(any(s["day"] == "Sonntag" for s in past_midnight))
        self.assertTrue(any(s["day"] != "Sonntag" for s in past_midnight))

    def test_spotify_links(self):
        cases = [
            (f"https://open.spotify.com/track/{KNOWN_ID}", 200),
            (f"https://open.spotify.com/intl-de/track/{KNOWN_ID}?si=a1b2c3", 200),
            (f"open.spotify.com/track/{KNOWN_ID}", 200),
            (f"  spotify:track:{KNOWN_ID}  ", 200),
            (f"\u00a0spotify:track:{KNOWN_ID}\u3000", 200),
            (f"https://open.spotify.com/track/{UNKNOWN_ID}", 404),
            (f"spotify:track:{UNKNOWN_ID}", 404),
            (f"https://open.spotify.com/album/{KNOWN_ID}", 400),
            (f"spotify:album:{KNOWN_ID}", 400),
            (f"https://example.com/track/{KNOWN_ID}", 400),
            (f"https://open.spotify.com.evil.example/track/{KNOWN_ID}", 400),
            ("https://open.spotify.com/track/kurz", 400),
            ("' OR 1=1 --", 400),
            ("", 400),
        ]
        for link, status in cases:
            with self.subTest(link=link):
                r = http("GET", self.net.api + "/fm/api/spotify?url=" + quote(link))
                if status == 200:
                    self.assertEqual(r.status, 200, r.body)
                    body = r.json()
                    self.assertEqual(body, {"artist": "Nordlicht Kollektiv",
                                            "title": "Sternenstaub"})
                else:
                    self.assertJsonError(r, status)
        self.assertJsonError(http("GET", self.net.api + "/fm/api/spotify"), 400)

    def test_weather_germany(self):
        r = http("GET", self.net.api + "/fm/api/weather/germany")
        self.assertEqual(r.status, 200)
        cities = r.json()["cities"]
        self.assertEqual(len(cities), 23)
        self.assertEqual(sum("temp" not in c for c in cities), 1)
        for c in cities:
            self.assertTrue(47.2 <= c["lat"] <= 55.1 and 5.8 <= c["lon"] <= 15.1, c)
            if "temp" not in c:
                continue
            for key in ("temp", "feelsLike", "humidity", "wind"):
                self.assertIsInstance(c[key], int, (c, key))
            self.assertTrue(-30 <= c["temp"] <= 40, c)
            self.assertTrue(0 <= c["humidity"] <= 100 and c["wind"] >= 0, c)
            self.assertRegex(c["color"], r"^#[0-9A-Fa-f]{6}$")
            self.assertTrue(c["description"].strip())

    def test_weather_of_every_state_city(self):
        for state, names in STATE_CITIES.items():
            for name in names:
                with self.subTest(city=name):
                    url = self.net.api + "/fm/api/weather?city=" + quote(name)
                    r = http("GET", url)
                    self.assertEqual(r.status, 200, r.body)
                    w = r.json()
                    for key in ("temp_c", "feels_like_c", "humidity", "wind_kph"):
                        self.assertIsInstance(w[key], int)
                    self.assertIsInstance(w["description"], str)
                    # Synthesised from city, date and hour: the same answer twice.
                    self.assertEqual(http("GET", url).json(), w)
        self.assertEqual(sum(len(v) for v in STATE_CITIES.values()), 88)

    def test_weather_errors(self):
        self.assertJsonError(http("GET", self.net.api + "/fm/api/weather?city=Atlantis"), 404)
        self.assertJsonError(http("GET", self.net.api + "/fm/api/weather?city=kiel"), 404)
        self.assertJsonError(http("GET", self.net.api + "/fm/api/weather"), 400)
        # The brackets and the space of "Frankfurt (Oder)" percent-encoded instead of "+".
        r = http("GET", self.net.api + "/fm/api/weather?city=Frankfurt%20%28Oder%29")
        self.assertEqual(r.status, 200)

    def test_logo_on_both_servers(self):
        for base in (self.net.stream, self.net.api):
            r = http("GET", base + "/fm-logo.png")
            self.assertEqual(r.status, 200)
            self.assertEqual(r.headers["Content-Type"], "image/png")
            self.assertEqual(r.body[:8], b"\x89PNG\r\n\x1a\n")

    def test_unknown_paths_and_methods(self):
        self.assertJsonError(http("GET", self.net.api + "/fm/api/nichts"), 404)
        self.assertJsonError(http("GET", self.net.stream + "/fm/api/stations"), 404)
        self.assertJsonError(http("DELETE", self.net.api + "/fm/api/stations"), 405)
        self.assertJsonError(http("POST", self.net.stream + "/api/stream/statuses", b"{}"), 405)

    def test_wrong_methods_on_known_paths_get_405_with_allow(self):
        get_only = "GET, HEAD"
        cases = [
            ("DELETE", self.net.api, "/fm/api/stations", get_only),
            ("POST", self.net.api, "/fm/api/schedule", get_only),
            ("PUT", self.net.api, "/fm/api/requests", "GET, HEAD, POST"),
            ("PATCH", self.net.api, "/fm/api/spotify", get_only),
            ("POST", self.net.api, "/fm/api/weather/germany", get_only),
            ("DELETE", self.net.api, "/fm/api/weather", get_only),
            ("OPTIONS", self.net.api, "/fm-logo.png", get_only),
            ("PUT", self.net.api, "/", get_only),
            ("POST", self.net.stream, "/api/stream/statuses", get_only),
            ("DELETE", self.net.stream, "/fm-logo.png", get_only),
        ]
        for method, base, path, allow in cases:
            with self.subTest(method=method, path=path):
                r = http(method, base + path, b"{}" if method in ("POST", "PUT") else None)
                self.assertJsonError(r, 405)
                self.assertEqual(r.headers["Allow"], allow)
        # Unknown paths stay 404 whatever the method; HEAD works wherever GET does.
        self.assertJsonError(http("DELETE", self.net.api + "/fm/api/nichts"), 404)
        head = http("HEAD", self.net.api + "/fm/api/stations")
        self.assertEqual((head.status, head.body), (200, b""))
        self.assertEqual(int(head.headers["Content-Length"]),
                         len(http("GET", self.net.api + "/fm/api/stations").body))

    def test_one_access_log_line_per_request_and_no_secrets(self):
        probe = "/fm/api/probe-" + str(time.time_ns())
        http("GET", self.net.api + probe)
        http("GET", self.net.stream + probe + "?x=1")
        logs = os.path.join(self.net.runtime, "logs")
        api_log = open(os.path.join(logs, "api.log"), encoding="utf-8").read()
        lines = [line for line in api_log.splitlines() if probe in line]
        self.assertEqual(len(lines), 2, lines)
        self.assertIn(" api ", lines[0])
        self.assertIn(" 404 ", lines[0])
        self.assertIn(" stream ", lines[1])

        secrets_dir = os.path.join(self.net.runtime, "secrets")
        self.assertEqual(os.stat(secrets_dir).st_mode & 0o077, 0)
        secrets = []
        for name in os.listdir(secrets_dir):
            path = os.path.join(secrets_dir, name)
            self.assertEqual(os.stat(path).st_mode & 0o077, 0, name)
            secrets.append(open(path).read().strip())
        self.assertEqual(len(secrets), 2)
        texts = [self.net.log()] + [open(os.path.join(logs, f), errors="replace").read()
                                    for f in os.listdir(logs)]
        for secret in secrets:
            self.assertGreaterEqual(len(secret), 16)
            self.assertFalse(any(secret in t for t in texts))

    def test_malformed_http_does_not_hurt(self):
        def raw(data):
            with socket.create_connection(("127.0.0.1", self.net.api_port), timeout=5) as s:
                s.sendall(data)
                s.shutdown(socket.SHUT_WR)
                reply = b""
                while chunk := s.recv(4096):
                    reply += chunk
                return reply

        for data in (b"GARBAGE\r\n\r\n", b"\x00\xff\xfe\r\n\r\n",
                     b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\nHost: x\r\n\r\n",
                     b"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + b"b" * 20000 + b"\r\n\r\n",
                     b"POST /fm/api/requests HTTP/1.1\r\nContent-Length: -5\r\n\r\n"):
            reply = raw(data)
            self.assertFalse(reply.startswith(b"HTTP/1.1 2"), reply[:80])
        self.assertEqual(http("GET", self.net.api + "/fm/api/stations").status, 200)


if __name__ == "__main__":
    nf.main(globals())
