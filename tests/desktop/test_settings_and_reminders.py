"""Settings and reminders in the real window with real X input: the gear opens
"Einstellungen", whose switch turns the track notifications on; a show's bell sets a reminder;
both are still there at the next start."""

import json
import os
import subprocess
import time

from desktop_session import APP_ID, DesktopTestCase, accessible, centre, extents, has_state, \
    main, wait_for


class SettingsAndReminders(DesktopTestCase):
    def click_on(self, node):
        """As a hand does: onto the control, a moment's rest, then the click."""
        x, y = centre(node)
        self.desktop.move(x, y)
        time.sleep(0.3)
        self.desktop.click()

    def settled(self, node):
        """The node once its place on the screen holds still (the first window is fitted to
        the screen after it shows)."""
        last = [None]

        def still():
            now = extents(node)
            same, last[0] = now == last[0], now
            return same
        wait_for(still, 5, 0.3)
        return node

    def open_settings(self):
        self.assertIsNotNone(accessible("PUSH_BUTTON", prefix="Olvani Pop, LIVE", timeout=30),
                             "the station list never came")
        gear = accessible("PUSH_BUTTON", name="Einstellungen", timeout=30)
        self.assertIsNotNone(gear, "no gear in the header")
        self.apps[-1].activate()
        self.click_on(self.settled(gear))
        switch = accessible("CHECK_BOX", name="Neue Titel melden", timeout=10)
        self.assertIsNotNone(switch, "the settings page did not open; the gear at %s, the "
                             "window at %s, the pointer at %s" % (
                                 extents(gear), self.apps[-1].geometry(), subprocess.run(
                                     ["xdotool", "getmouselocation"], capture_output=True,
                                     text=True).stdout.strip()) + "\n" +
                             self.apps[-1].log()[-3000:])
        time.sleep(0.6)  # the page's transition
        return switch

    def bell_in_view(self, app):
        """A show's bell, once the radio tab is scrolled so far that one is on the screen."""
        x, y, w, h = app.geometry()[0]
        self.desktop.move(x + w / 2, y + h / 2)

        def look():
            subprocess.run(["xdotool", "click", "--repeat", "4", "5"], check=True, timeout=10)
            bell = accessible("PUSH_BUTTON", name="Erinnern", timeout=2)
            if bell and extents(bell)[1] + extents(bell)[3] < y + h - 120:
                return bell
            return None
        bell = wait_for(look, 20, 0.3)
        return self.settled(bell) if bell else None  # the list may still glide

    def test_the_switch_and_a_bell_are_kept(self):
        app = self.start_app()

        switch = self.open_settings()
        self.assertFalse(has_state(switch, "CHECKED"), "track notifications are on by default")
        self.click_on(switch)
        self.assertTrue(wait_for(lambda: has_state(switch, "CHECKED"), 5))
        prefs = self.session.config_path(APP_ID, "prefs.json")
        self.assertTrue(wait_for(lambda: os.path.exists(prefs) and
                                 "trackNotifications" in open(prefs).read(), 5),
                        "the switch was not saved")
        self.desktop.key("Escape")
        self.assertTrue(wait_for(lambda: accessible("CHECK_BOX", name="Neue Titel melden",
                                                    timeout=0.5) is None, 5),
                        "Escape did not close the settings")

        bell = self.bell_in_view(app)
        self.assertIsNotNone(bell, "no bell on a show")
        self.click_on(bell)
        once = accessible("RADIO_BUTTON", name="Einmal erinnern", timeout=5)
        self.assertIsNotNone(once, "the bell's menu did not open")
        self.click_on(once)
        self.assertIsNotNone(accessible("PUSH_BUTTON", name="Erinnerung: einmal", timeout=5))
        reminders = self.session.data_path(APP_ID, "reminders.json")
        self.assertTrue(wait_for(lambda: os.path.exists(reminders), 5), "no reminders file")
        with open(reminders) as f:
            saved = json.load(f)
        self.assertEqual(len(saved), 1)
        self.assertFalse(saved[0]["weekly"])
        app.close()

        # The next start: both are still there, and the settings list the reminder.
        self.start_app(fresh=False)
        switch = self.open_settings()
        self.assertTrue(wait_for(lambda: has_state(switch, "CHECKED"), 5),
                        "the switch was not read back")
        self.assertIsNotNone(accessible("LIST_ITEM", prefix=saved[0]["show"] + ", ", timeout=5),
                             "the settings do not list the reminder")
        self.assertIsNotNone(accessible("PUSH_BUTTON", name="Erinnerung entfernen", timeout=5))


if __name__ == "__main__":
    main()
