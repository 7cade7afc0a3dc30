"""A station under the pointer is connected ahead: resting on a card opens one connection to the
stream server (its listener list shows it), which closes 3 s after the pointer leaves; a click
meanwhile plays that station's tone from it. Nothing is opened with the setting off, for the
station that plays, or for one that is not available."""

import json
import os
import re
import time
import urllib.request

from desktop_session import (APP_ID, STATION_FREQ, DesktopTestCase, accessible, centre,
                             main, wait_for)


class Preconnect(DesktopTestCase):
    listens = True

    # --- helpers ----------------------------------------------------------------------------

    def listeners(self):
        """Listeners per mount, as the stream server's status page lists them."""
        url = f"http://127.0.0.1:{self.session.ports[2]}/status-json.xsl"
        with urllib.request.urlopen(url, timeout=5) as r:
            stats = json.loads(r.read().decode("utf-8", "replace"))["icestats"]
        sources = stats.get("source", [])
        if isinstance(sources, dict):
            sources = [sources]
        return {s["listenurl"].rsplit("/", 1)[1]: int(s.get("listeners", 0)) for s in sources}

    def listening(self):
        return sum(self.listeners().values())

    def started(self, prefs=None):
        """A new user's window with the cards live; `prefs` written to the preferences first."""
        self.session.forget_user()
        if prefs:
            folder = self.session.config_path(APP_ID)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "prefs.json"), "w") as f:
                json.dump(prefs, f)
        app = self.start_app(fresh=False)
        for name in ("Pop", "Rock", "Remix"):
            self.assertIsNotNone(accessible("PUSH_BUTTON", prefix=f"Olvani {name},", timeout=30),
                                 f"no {name} card")
        self.assertIsNotNone(accessible("PUSH_BUTTON", prefix="Olvani Rock, LIVE", timeout=30))
        self.away(app)
        self.assertTrue(wait_for(lambda: self.listening() == 0, 10), self.listeners())
        return app

    def card(self, name):
        return centre(accessible("PUSH_BUTTON", prefix=f"Olvani {name},"))

    def away(self, app):
        """The pointer on the section head, where nothing is."""
        x, y = app.origin()
        self.desktop.move(x + 640, y + 185)

    def into_view(self, app, name):
        """Scrolls the radio tab (the wheel, over the section head) until the card is in the
        window."""
        from Xlib import X
        x, y = app.origin()
        for _ in range(12):
            if self.card(name)[1] < y + 760:
                return
            self.away(app)
            self.desktop._send((X.ButtonPress, 5), (X.ButtonRelease, 5))
            time.sleep(0.3)
        self.fail(f"the {name} card stays below the window")

    def rest_on(self, name, seconds=0.6):
        self.desktop.move(*self.card(name))
        time.sleep(seconds)

    def assert_nothing_opened(self, what):
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            self.assertEqual(self.listening(), 0, f"{what}: {self.listeners()}")
            time.sleep(0.1)

    # --- tests ------------------------------------------------------------------------------

    def test_a_rested_card_opens_one_connection_until_3_s_after_the_pointer_left(self):
        app = self.started()
        self.rest_on("Rock")
        self.assertTrue(wait_for(lambda: self.listeners().get("rock") == 1, 5), self.listeners())
        self.assertEqual(self.listening(), 1, self.listeners())
        self.assertLess(self.monitor.level([STATION_FREQ["rock"]]), 0.01, "it sounds")
        self.away(app)
        left = time.monotonic()
        time.sleep(2.0)
        self.assertEqual(self.listeners().get("rock"), 1, "closed before 3 s")
        self.assertTrue(wait_for(lambda: self.listening() == 0, 5), self.listeners())
        self.assertGreater(time.monotonic() - left, 2.8)

    def test_a_click_during_the_preconnect_plays_from_it(self):
        app = self.started()
        self.rest_on("Rock", 1.0)
        self.assertEqual(self.listeners().get("rock"), 1, self.listeners())
        self.desktop.click()
        self.assertTrue(wait_for(lambda: self.monitor.level([STATION_FREQ["rock"]]) > 0.05, 10),
                        "no rock tone")
        self.assertEqual(self.listening(), 1, self.listeners())
        # The stream opened while the pointer rested, not one the click opened itself.
        opened = re.search(r"starts from the pre-connected stream, opened (\d+) ms before",
                           app.log())
        self.assertTrue(opened, "no start from the pre-connected stream")
        self.assertGreater(int(opened.group(1)), 500)
        # Resting on the card that plays opens nothing more; another card opens its own.
        self.away(app)
        self.rest_on("Rock")
        time.sleep(0.5)
        self.assertEqual(self.listening(), 1, self.listeners())
        self.rest_on("Pop")
        self.assertTrue(wait_for(lambda: self.listeners().get("pop") == 1, 5), self.listeners())
        self.away(app)
        self.assertTrue(wait_for(lambda: self.listeners().get("pop", 0) == 0, 6),
                        self.listeners())
        self.assertEqual(self.listeners().get("rock"), 1)

    def test_nothing_is_opened_with_the_setting_off_or_for_an_unavailable_station(self):
        app = self.started()
        self.into_view(app, "Remix")
        self.rest_on("Remix")  # coming soon
        self.assert_nothing_opened("coming soon")
        self.away(app)
        app.close()
        app = self.started(prefs={"preconnectStations": "false"})
        self.rest_on("Rock")
        self.assert_nothing_opened("with the setting off")
        self.desktop.click()
        self.assertTrue(wait_for(lambda: self.monitor.level([STATION_FREQ["rock"]]) > 0.05, 10),
                        "a click still plays")
        self.assertNotIn("pre-connected", app.log())


if __name__ == "__main__":
    main()
