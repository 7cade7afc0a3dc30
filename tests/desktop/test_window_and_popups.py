"""The window and what opens over it, in the real window: the first window fits the screen and
later starts bring back its size, place and maximised state; the notification dialog has its
panel on both renderers; a snack bar shows over the now-playing sheet; the volume slider's
focus ring is drawn on its knob; the glow's steps repaint around the station cards and the mini
player, not them."""

import json
import os
import subprocess
import time

import numpy as np
from Xlib import X, protocol

from desktop_session import (APP_ID, DesktopTestCase, accessible, accessibles, centre, extents,
                             has_state, main, wait_for)

SCREEN = (1280, 800)
# Theme.surface: the notification dialog's panel.
SURFACE = np.array([0x1A, 0x1A, 0x2E])


class WindowAndPopups(DesktopTestCase):
    # --- helpers ----------------------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.session.env, check=True, timeout=10)

    def settled_geometry(self, app):
        """The window's geometry once it has stopped changing (the first fit, a restore)."""
        last = None
        for _ in range(30):
            now = app.geometry()
            if now == last:
                return now
            last = now
            time.sleep(0.25)
        return last

    def assert_on_screen(self, app):
        (x, y, w, h), (left, right, top, bottom) = self.settled_geometry(app)
        frame = (x - left, y - top, x + w + right, y + h + bottom)
        self.assertGreaterEqual(frame[0], 0, frame)
        self.assertGreaterEqual(frame[1], 0, frame)
        self.assertLessEqual(frame[2], SCREEN[0], frame)
        self.assertLessEqual(frame[3], SCREEN[1], frame)
        # What lies at the window's bottom edge: the navigation bar's labels.
        tab = accessible("PAGE_TAB", name="Wetter")
        self.assertIsNotNone(tab)
        tx, ty, tw, th = extents(tab)
        self.assertLessEqual(ty + th, SCREEN[1])

    def wm_state(self, app):
        return subprocess.run(["xprop", "-id", app.wid, "_NET_WM_STATE"], env=self.session.env,
                              capture_output=True, text=True).stdout

    def maximise(self, app):
        """As the title bar's button does: asks the window manager (EWMH)."""
        d = self.desktop.d
        atom = d.intern_atom
        window = d.create_resource_object("window", int(app.wid))
        event = protocol.event.ClientMessage(
            window=window, client_type=atom("_NET_WM_STATE"),
            data=(32, [1, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                       atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0]))
        self.desktop.root.send_event(
            event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()

    def place_file(self):
        return self.session.state_path(APP_ID, "window.json")

    def click_at(self, x, y):
        self.desktop.move(x, y)
        self.desktop.click()

    def open_sheet(self):
        bar = accessible("PUSH_BUTTON", prefix="Wiedergabe öffnen: Olvani Pop")
        self.assertIsNotNone(bar)
        x, y, w, h = extents(bar)
        self.click_at(x + w / 3, y + h / 2)
        self.assertIsNotNone(accessible("SLIDER", name="Lautstärke", timeout=10),
                             "the now-playing sheet did not open")
        time.sleep(0.5)  # it slides up

    # --- the window -------------------------------------------------------------------------

    def test_the_first_window_fits_the_screen(self):
        app = self.start_app()
        self.assert_on_screen(app)

    def test_size_place_and_maximised_state_come_back(self):
        app = self.start_app()
        self.settled_geometry(app)
        self.xdotool("windowsize", "--sync", app.wid, "900", "600")
        self.xdotool("windowmove", "--sync", app.wid, "120", "90")
        placed = self.settled_geometry(app)
        self.assertEqual(placed[0][2:], (900, 600))
        time.sleep(1.5)  # written a second after the window stops moving
        app.close()

        app = self.start_app(fresh=False)
        self.assertEqual(self.settled_geometry(app), placed)
        self.maximise(app)
        self.assertTrue(wait_for(lambda: "MAXIMIZED_VERT" in self.wm_state(app), 5))
        time.sleep(1.5)
        app.close()

        app = self.start_app(fresh=False)
        self.assertTrue(wait_for(lambda: "MAXIMIZED_VERT" in self.wm_state(app), 5),
                        "the window came back unmaximised")
        app.close()

    def test_a_window_file_that_is_no_good_is_ignored(self):
        cases = {
            "not JSON": lambda p: open(p, "w").write("{\"x\": 12, "),
            "a FIFO": os.mkfifo,
            "off every screen and too large": lambda p: open(p, "w").write(json.dumps(
                {"x": 5000, "y": -4000, "width": 3000, "height": 2000, "maximized": False})),
            "large": lambda p: open(p, "w").write(" " * 100_000 + "{}"),
        }
        for what, make in cases.items():
            with self.subTest(what):
                self.session.forget_user()
                os.makedirs(os.path.dirname(self.place_file()))
                make(self.place_file())
                app = self.start_app(fresh=False)
                try:
                    self.assert_on_screen(app)
                    # The next place written replaces it.
                    self.xdotool("windowmove", "--sync", app.wid, "60", "40")
                    if what != "a FIFO":
                        self.assertTrue(wait_for(lambda: self.readable_place(), 5), what)
                finally:
                    app.close()

    def readable_place(self):
        try:
            with open(self.place_file()) as f:
                return "width" in json.load(f)
        except (OSError, ValueError):
            return False

    # --- popups -----------------------------------------------------------------------------

    def test_the_notification_dialog_has_its_panel_on_both_renderers(self):
        for renderer, env in (("the app's choice (software)", {}),
                              ("opengl", {"QSG_RHI_BACKEND": "opengl"})):
            with self.subTest(renderer):
                self.session.forget_user()
                self.session.notifications_off()
                app = self.start_app(fresh=False, extra_env=env)
                try:
                    self.check_dialog(app)
                finally:
                    app.close()

    def check_dialog(self, app):
        dialog = accessible("DIALOG", name="Benachrichtigungen sind aus", timeout=15)
        self.assertIsNotNone(dialog, "no dialog:\n" + app.log()[-1500:])
        later = accessible("PUSH_BUTTON", name="Später")
        self.assertIsNotNone(later)
        self.assertIsNotNone(accessible("PUSH_BUTTON", name="Aktivieren"))
        time.sleep(0.5)  # it has faded in
        x, y, w, h = extents(dialog)
        _, ly, _, _ = extents(later)
        # The panel's left padding, from the title down to the buttons: the panel
        # colour only, nothing of the screen below.
        margin = self.desktop.patch(x + 6, y + 30, 12, ly - y - 40).astype(float)
        colour = margin.reshape(-1, 3).mean(axis=0)
        self.assertLess(np.abs(colour - SURFACE).max(), 12,
                        f"the panel is not there: {colour}")
        self.assertLess(margin.reshape(-1, 3).std(axis=0).max(), 4,
                        "the screen below shows through the panel")
        # The scrim dims the dark app; it does not turn it grey.
        outside = self.desktop.patch(x - 60, y, 40, h).astype(float)
        self.assertLess(outside.mean(), 60, "the scrim lightens the screen")
        self.click_at(*centre(later))
        self.assertTrue(wait_for(lambda: not has_state(dialog, "SHOWING"), 5))

    def test_a_snack_bar_shows_over_the_sheet(self):
        app = self.start_app()
        card = accessible("PUSH_BUTTON", prefix="Olvani Pop, LIVE", timeout=30)
        self.assertIsNotNone(card)
        self.click_at(*centre(card))
        self.assertTrue(wait_for(lambda: self.session.mpris_status() == "Playing", 20))
        self.open_sheet()
        # The sheet's history (a status poll while playing records the track): its copy
        # buttons lie within the sheet, the radio tab's at the window's right edge.
        ox, oy = app.origin()
        (_, _, w, h), _ = app.geometry()

        def sheet_copy():
            return [n for n in accessibles("PUSH_BUTTON", prefix="Titel kopieren: ", timeout=1)
                    if abs(centre(n)[0] - (ox + w / 2)) < 320]
        copies = wait_for(sheet_copy, 40, 0.5)
        self.assertTrue(copies, "no track in the sheet's history")
        bottom = min(oy + h, SCREEN[1])  # of what is on screen
        band = (ox + w // 2 - 300, bottom - 130, 600, 120)
        before = self.desktop.patch(*band).astype(float)
        self.click_at(*centre(copies[0]))
        toast = accessible(name="Titel kopiert – jetzt einfügen und teilen", timeout=5)
        self.assertIsNotNone(toast, "no snack bar")
        time.sleep(0.3)  # faded in
        after = self.desktop.patch(*band).astype(float)
        self.assertGreater(np.abs(after - before).mean(), 6,
                           "the snack bar is not seen over the sheet")

    def test_the_volume_focus_ring_is_drawn_on_the_knob(self):
        app = self.start_app()
        self.assertIsNotNone(accessible("PUSH_BUTTON", prefix="Olvani Pop, LIVE", timeout=30))
        self.open_sheet()
        ox, oy = app.origin()
        corner = self.desktop.patch(ox, oy, 48, 48).astype(float)
        slider = accessible("SLIDER", name="Lautstärke")
        for _ in range(15):
            if has_state(slider, "FOCUSED"):
                break
            self.desktop.key("Tab")
            time.sleep(0.15)
        self.assertTrue(has_state(slider, "FOCUSED"), "Tab never reached the volume slider")
        time.sleep(0.3)
        self.assertLess(np.abs(self.desktop.patch(ox, oy, 48, 48) - corner).mean(), 2,
                        "something was drawn at the window's corner")
        # At 100 % the knob sits at the slider's right end, ringed in white.
        x, y, w, h = extents(slider)
        knob = self.desktop.patch(x + w - 40, y, 40, h)
        self.assertGreater(int((knob.min(axis=2) > 225).sum()), 20, "no focus ring on the knob")

    def test_a_glow_step_repaints_around_the_cards_and_the_mini_player(self):
        # The software renderer repaints nothing behind an opaque item: the cards' and the
        # mini player's opaque insides spare them the glow's once-a-second step, which would
        # otherwise repaint the whole window with everything on it.
        from frames import FrameRecorder
        app = self.start_app()
        card = accessible("PUSH_BUTTON", prefix="Olvani Rock, LIVE", timeout=30)
        bar = accessible("PUSH_BUTTON", prefix="Wiedergabe öffnen", timeout=10)
        self.assertIsNotNone(card)
        self.assertIsNotNone(bar)
        ox, oy = app.origin()
        self.desktop.move(ox + 700, oy + 20)  # on the header, away from the cards' hover look
        time.sleep(1.0)
        inside = []
        for node in (card, bar):
            x, y, w, h = extents(node)
            inside.append((x - ox + w / 2, y - oy + h / 2))
        recorder = FrameRecorder(app.wid)
        try:
            since = recorder.mark()
            time.sleep(3.5)
            frames = recorder.frame_rects(since)
        finally:
            recorder.close()
        # A glow step repaints the window's full width (above the cards, between the rows).
        steps = [f for f in frames if any(w > 1000 for _, _, w, _ in f)]
        self.assertGreaterEqual(len(steps), 2, f"no glow steps in {len(frames)} frames")
        for rects in steps:
            for px, py in inside:
                hit = [r for r in rects
                       if r[0] <= px < r[0] + r[2] and r[1] <= py < r[1] + r[3]]
                self.assertEqual(hit, [], f"a glow step repainted ({px:.0f}, {py:.0f})")


if __name__ == "__main__":
    main()
