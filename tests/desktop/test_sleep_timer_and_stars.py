"""The sleep timer and the star in the real window: a right click on the mini player opens the
timer's menu, a choice starts it and the bar counts down; the bar's star keeps the playing
track in the data folder, the next start lists it under "Gemerkte Songs", and the list is
saved as a text file through the file dialog, whose libraries load only then."""

import json
import os

from desktop_session import (APP_ID, STATION_FREQ, DesktopTestCase, accessible, centre,
                             has_state, main, wait_for)


class SleepTimerAndStars(DesktopTestCase):
    listens = True

    def playing(self):
        """A new user's window with Olvani Pop playing (Space, heard at the sink)."""
        app = self.start_app()
        self.assertIsNotNone(accessible("PUSH_BUTTON", prefix="Olvani Pop, LIVE", timeout=30))
        self.desktop.key("space")
        self.assertTrue(wait_for(lambda: self.monitor.level([STATION_FREQ["pop"]]) > 0.05, 20),
                        "no station tone at the sink's monitor")
        return app

    def click(self, node, button=1):
        self.desktop.move(*centre(node))
        self.desktop.click(button)

    def test_right_click_on_the_mini_player_starts_a_timer(self):
        self.playing()
        bar = accessible("PUSH_BUTTON", prefix="Wiedergabe öffnen:")
        self.assertIsNotNone(bar)
        self.click(bar, button=3)
        choice = accessible(name="30 Min.", timeout=5)
        self.assertIsNotNone(choice, "the right click opened no sleep timer menu")
        self.assertIsNotNone(accessible(name="15 Min.", timeout=1))
        self.click(choice)
        self.assertIsNotNone(accessible(name="Schläft in 30 Min.", timeout=5),
                             "the bar shows no time left")
        self.assertIsNone(accessible(name="15 Min.", timeout=1), "the menu stayed open")
        # The radio plays on until the timer's end.
        self.assertEqual(self.session.mpris_status(), "Playing")

    def test_the_bar_star_keeps_the_track_across_a_restart(self):
        app = self.playing()
        star = accessible("CHECK_BOX", prefix="Merken: ", timeout=20)
        self.assertIsNotNone(star, "no star for the playing track")
        track = star.name[len("Merken: "):]
        self.click(star)
        self.assertTrue(wait_for(lambda: has_state(star, "CHECKED"), 5), "the click missed")
        path = self.session.data_path(APP_ID, "kept-songs.json")
        with open(path) as f:
            kept = json.load(f)
        self.assertEqual(len(kept), 1)
        self.assertIn(kept[0]["title"], track)
        self.assertEqual(kept[0]["stationName"], "Olvani Pop")

        # The next start lists it under "Gemerkte Songs", reached from the sheet.
        app.close()
        app = self.start_app(fresh=False)
        self.click(accessible("PUSH_BUTTON", prefix="Wiedergabe öffnen:", timeout=30))
        self.click(accessible("PUSH_BUTTON", name="Gemerkte Songs", timeout=10))
        self.assertIsNotNone(accessible("LIST_ITEM", name=track, timeout=10),
                             "the next start forgot the kept track")

        # Saved where the dialog suggests (the home folder: the session has no documents
        # folder); Qt's dialog libraries were not loaded before the dialog was asked for.
        def dialogs_loaded():
            with open(f"/proc/{app.proc.pid}/maps") as f:
                return "libQt6QuickDialogs2" in f.read()
        self.assertFalse(dialogs_loaded(), "the file dialog's libraries load at start")
        self.click(accessible("PUSH_BUTTON", name="Als Textdatei speichern", timeout=10))
        self.click(accessible("PUSH_BUTTON", name="Speichern", timeout=10))
        saved = os.path.join(self.session.env["HOME"], "gemerkte-songs.txt")
        self.assertTrue(wait_for(lambda: os.path.exists(saved), 5), "nothing was saved")
        with open(saved, encoding="utf-8") as f:
            self.assertIn(track.split(" – ")[-1], f.read())
        self.assertTrue(dialogs_loaded())


if __name__ == "__main__":
    main()
