"""Keyboard and pointer in the real window: Space plays and pauses, a click leaves no control
with the keyboard focus, every pointer target has a hover look and the hand, icon-only controls
have their tooltip, and a card shows what the player does after a pause while connecting."""

import time

import numpy as np

from desktop_session import (STATION_FREQ, DesktopTestCase, accessible, centre, extents,
                             has_state, main, wait_for)

POP = [STATION_FREQ["pop"]]


class KeyboardAndPointer(DesktopTestCase):
    listens = True

    # --- helpers ----------------------------------------------------------------------------

    def started(self, live=("Pop", "Rock")):
        """A new user's first window, these stations' cards live (the statuses are in)."""
        app = self.start_app()
        for name in live:
            self.assertIsNotNone(
                accessible("PUSH_BUTTON", prefix=f"Olvani {name}, LIVE", timeout=30),
                f"the {name} card never showed live")
        return app

    def space(self):
        self.desktop.key("space")

    def assert_plays(self, freqs=POP):
        self.assertEqual(wait_for(lambda: self.session.mpris_status() == "Playing", 20) and
                         "Playing", "Playing", "the media controls never said Playing")
        self.assertTrue(wait_for(lambda: self.monitor.level(freqs) > 0.05, 20),
                        "no station tone at the sink's monitor")

    def assert_pauses(self, freqs=POP):
        self.assertTrue(wait_for(lambda: self.session.mpris_status() in ("Paused", "Stopped"),
                                 10), "still " + self.session.mpris_status())
        self.assertTrue(self.monitor.wait_silence(freqs), "the tone goes on")

    def click_at(self, x, y):
        self.desktop.move(x, y)
        self.desktop.click()

    def empty_spot(self, app):
        """A point of the radio tab where nothing takes a click: the section head's middle."""
        x, y = app.origin()
        return x + 640, y + 185

    def patch_around(self, rect, pad=0):
        x, y, w, h = rect
        return self.desktop.patch(x - pad, y - pad, w + 2 * pad, h + 2 * pad).astype(float)

    # --- Space ------------------------------------------------------------------------------

    def test_space_plays_and_pauses_at_a_fresh_start(self):
        self.started()
        self.space()
        self.assert_plays()
        self.space()
        self.assert_pauses()

    def test_space_after_a_click_on_a_heart_plays_and_leaves_the_heart(self):
        self.started()
        heart = accessible("CHECK_BOX", name="Olvani Rock als Favorit")
        self.assertIsNotNone(heart)
        self.click_at(*centre(heart))
        self.assertTrue(wait_for(lambda: has_state(heart, "CHECKED"), 5), "the click missed")
        self.space()
        self.assert_plays()  # the selected station; the heart selects nothing
        self.assertTrue(has_state(heart, "CHECKED"), "Space pressed the heart")
        self.space()
        self.assert_pauses()
        self.assertTrue(has_state(heart, "CHECKED"))

    def test_space_after_tab_and_a_click_elsewhere_presses_nothing(self):
        app = self.started()
        self.desktop.key("Tab")
        refresh = accessible("PUSH_BUTTON", name="Aktualisieren")
        self.assertTrue(wait_for(lambda: has_state(refresh, "FOCUSED"), 5),
                        "Tab did not reach the refresh button")
        self.space()  # a control reached with Tab takes Space: it refreshes
        self.assertTrue(wait_for(lambda: self.session.api_hits("/fm/api/schedule") >= 2, 10))
        schedules = self.session.api_hits("/fm/api/schedule")
        self.click_at(*self.empty_spot(app))
        # The focus change reaches the accessibility bus a moment after the click.
        self.assertTrue(wait_for(lambda: not has_state(refresh, "FOCUSED"), 5),
                        "the click left the focus on the button")
        self.space()
        self.assert_plays()
        self.space()
        self.assert_pauses()
        time.sleep(0.5)
        self.assertEqual(self.session.api_hits("/fm/api/schedule"), schedules,
                         "Space pressed the refresh button")

    # --- the pointer ------------------------------------------------------------------------

    def test_every_pointer_target_shows_hover_and_the_hand(self):
        app = self.started()
        targets = {
            "card": accessible("PUSH_BUTTON", prefix="Olvani Rock, LIVE"),
            "heart": accessible("CHECK_BOX", name="Olvani Rock als Favorit"),
            "navigation item": accessible("PAGE_TAB", name="Requests"),
            "play button": accessible("PUSH_BUTTON", name="Abspielen"),
            "refresh": accessible("PUSH_BUTTON", name="Aktualisieren"),
        }
        empty = self.empty_spot(app)
        self.desktop.move(*empty)
        time.sleep(0.3)
        arrow = self.session.cursor_image()
        for what, node in targets.items():
            self.assertIsNotNone(node, what)
            rect = extents(node)
            if what == "card":  # the card's picture, clear of its heart
                rect = (rect[0] + 20, rect[1] + 20, rect[2] - 40, rect[3] // 2)
            self.desktop.move(*empty)
            time.sleep(0.3)
            before = self.patch_around(rect)
            again = self.patch_around(rect)
            self.desktop.move(*centre(node))
            time.sleep(0.4)
            hovered = self.patch_around(rect)
            noise = np.abs(again - before).mean()
            change = np.abs(hovered - before).mean()
            self.assertGreater(change, max(2.0, 4 * noise), f"no hover look on the {what}")
            self.assertNotEqual(self.session.cursor_image(), arrow, f"no hand over the {what}")
        hand = self.session.cursor_image()
        self.desktop.move(*centre(targets["card"]))
        time.sleep(0.2)
        self.assertEqual(self.session.cursor_image(), hand, "the card has another pointer")

    def assert_tooltip(self, node, text):
        self.desktop.move(*centre(node))
        started = time.monotonic()
        tip = accessible("TOOL_TIP", name=text, timeout=3)
        waited = time.monotonic() - started
        self.assertIsNotNone(tip, f"no tooltip {text!r}")
        # After the desktop's usual delay, not at once.
        self.assertGreater(waited, 0.4, f"the tooltip {text!r} came at once")

    def test_icon_only_controls_have_german_tooltips(self):
        app = self.started()
        empty = self.empty_spot(app)
        for name, role in (("Aktualisieren", "PUSH_BUTTON"), ("Stumm schalten", "PUSH_BUTTON"),
                           ("Olvani Rock als Favorit", "CHECK_BOX"), ("Abspielen", "PUSH_BUTTON")):
            self.desktop.move(*empty)
            time.sleep(1.0)  # the last tooltip has faded out
            node = accessible(role, name=name)
            self.assertIsNotNone(node, name)
            self.assert_tooltip(node, name)

        # The hidden tuner's close chevron: open the sheet, hold its disc for 1.5 s.
        bar = accessible("PUSH_BUTTON", prefix="Wiedergabe öffnen: Olvani Pop")
        x, y, w, h = extents(bar)
        self.click_at(x + w / 3, y + h / 2)
        disc = accessible("IMAGE", name="Olvani Pop", timeout=10) or accessible(name="Olvani Pop")
        self.assertIsNotNone(disc, "the now-playing sheet did not open")
        time.sleep(0.4)  # the sheet slides up
        self.desktop.move(*centre(disc))
        self.desktop.press()
        time.sleep(2.0)
        self.desktop.release()
        close = accessible("PUSH_BUTTON", name="Skala schließen", timeout=10)
        self.assertIsNotNone(close, "the tuner did not open")
        time.sleep(0.5)
        self.assert_tooltip(close, "Skala schließen")

    # --- what a card shows ------------------------------------------------------------------

    def frame_tint(self, card):
        """'pink' or 'violet': the hue of the glow just outside a card's frame."""
        x, y, w, h = extents(card)
        strip = self.desktop.patch(x - 3, y + h // 4, 2, h // 2).astype(float)
        r, b = strip[:, :, 0].mean(), strip[:, :, 2].mean()
        return "pink" if r > b else "violet"

    # The cards follow the player's state through the one radio session: a pause while the
    # stream is still connecting leaves no card active.
    def test_a_card_after_a_pause_while_connecting_shows_idle(self):
        self.session.network_ctl("stop-source", "pop")
        try:
            self.started(live=("Rock",))
            card = accessible("PUSH_BUTTON", prefix="Olvani Pop,")
            self.click_at(*centre(card))
            # Connecting, or (the mount answers 404) waiting to try again.
            bar = "Wiedergabe öffnen: Olvani Pop, "
            self.assertTrue(wait_for(lambda: any(
                accessible("PUSH_BUTTON", prefix=bar + line, timeout=0.3)
                for line in ("Verbinde mit dem Stream", "Keine Verbindung zum Sender")), 10),
                "the mini player never read connecting")
            self.assertTrue(wait_for(lambda: self.frame_tint(card) == "pink", 5))
            pause = accessible("PUSH_BUTTON", name="Pause")
            self.click_at(*centre(pause))
            self.assertTrue(wait_for(lambda: self.session.mpris_status() != "Playing", 5))
            self.assertIsNotNone(accessible("PUSH_BUTTON", name="Abspielen", timeout=5),
                                 "the mini player still offers a pause")
            # The card follows: the selected frame (violet), no longer the active one.
            self.assertTrue(wait_for(lambda: self.frame_tint(card) == "violet", 5),
                            "the card stays active after the pause")
        finally:
            self.session.network_ctl("start-source", "pop")


if __name__ == "__main__":
    main()
