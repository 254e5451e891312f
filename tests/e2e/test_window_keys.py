"""The window a player can read and play, under Xvfb: keys pressed in the
window (sent with xdotool) act as on the terminal, ESC included; Tab shows
and hides the labels, in a box of their own below the picture, covering no
trace, and the title says which; they are remembered for the next start; a window destroyed behind the
program's back (xdotool windowclose) is a lost display: one line, and the
sound plays on."""

import glob
import os
import re
import subprocess
import tempfile
import unittest
from harness import SOURCE, SYNTHSCOPE, Terminal, Xvfb, keys_set, main, start_picture
from xclient import LABEL_GROUND, LABEL_INK, WINDOW, WINDOW_LABELLED, dump_when, label_box, row_colours

HELP_END = "(foireuxmaismarche)\n"
GONE = "The window is gone (the display went away): playing on with sound and console only\n"
# No key follows itself: xdotool's events all carry the time 0, and SDL
# takes a release followed at once by a press of the same key for the
# keyboard's auto-repeat and drops both, when the next press is already
# queued as the release is read (seen on a loaded machine).
KEYS = ["e", "t", "e", "t", "+", "4", "w", "z", "a"]


class WindowKeys(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.x = Xvfb()
        self.x.__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)
        self.env = dict(os.environ, DISPLAY=self.x.display, XDG_CONFIG_HOME=os.path.join(self.dir.name, "config"))
        self.env.pop("SDL_VIDEODRIVER", None)

    def start(self, *options):
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1"] + list(options), env=self.env)
        self.addCleanup(t.close)
        at = t.expect(HELP_END)
        wid = self.search("synthscope (")  # with the labels on or off
        return t, at, wid

    def search(self, title):
        """The window whose title starts with `title` (xdotool takes a regular expression)."""
        return subprocess.run(["xdotool", "search", "--sync", "--name", "^" + re.sub(r"([().])", r"\\\1", title)],
                              env=self.env, capture_output=True, text=True, check=True, timeout=30).stdout.split()[0]

    def press_in_window(self, t, wid, key, at):
        subprocess.run(["xdotool", "key", "--window", wid, key], env=self.env, check=True, capture_output=True)
        return t.expect("Note [", start=at)

    def test_keys_in_the_window_act_as_on_the_terminal(self):
        t, at, _ = self.start()
        for key in KEYS:
            t.send(key)
            at = t.expect("Note [", start=at)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)
        on_terminal = keys_set(t.text())

        t, at, wid = self.start()
        for key in KEYS:
            at = self.press_in_window(t, wid, {"+": "plus"}.get(key, key), at)
        subprocess.run(["xdotool", "key", "--window", wid, "Escape"], env=self.env, check=True, capture_output=True)
        self.assertEqual(t.wait(), 0)
        self.assertEqual(keys_set(t.text()), on_terminal)
        self.assertEqual(len(on_terminal), len(KEYS))

    def test_tab_shows_the_labels_in_a_box_of_their_own_and_they_are_remembered(self):
        t, at, wid = self.start()
        plain = dump_when(self.x.display, None, lambda p: row_colours(p) == start_picture(), wid=wid)
        at = self.press_in_window(t, wid, "Tab", at)
        self.assertEqual(self.search(WINDOW_LABELLED + "$"), wid)
        labelled = dump_when(self.x.display, None, lambda p: label_box(p) is not None, wid=wid)
        # One box of the labels' dark ground and light ink, below everything
        # the picture draws (the picture itself made smaller above it).
        left, top, right, bottom = label_box(labelled)
        box = {labelled[y][x] for y in range(top, bottom + 1) for x in range(left, right + 1)}
        self.assertEqual(box, {LABEL_GROUND, LABEL_INK})
        drawn = [y for y, row in enumerate(labelled) if y < top and any(row)]
        self.assertGreaterEqual(len(drawn), len(start_picture()) // 2)
        self.assertFalse(any(labelled[y][x] for y in range(bottom + 1, len(labelled)) for x in range(640)))
        self.assertFalse(any(p for y in range(top, bottom + 1) for x, p in enumerate(labelled[y])
                             if not left <= x <= right))
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "synthscope", "config")) as f:
            self.assertIn("labels = on\n", f.read())
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)

        # The next start shows them from the first picture; Tab hides them again.
        t, at, wid = self.start()
        self.assertEqual(dump_when(self.x.display, None, lambda p: p == labelled, wid=wid), labelled)
        at = self.press_in_window(t, wid, "Tab", at)
        self.assertEqual(self.search(WINDOW + "$"), wid)
        self.assertEqual(dump_when(self.x.display, None, lambda p: p == plain, wid=wid), plain)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)

        # The command line wins over what was remembered, either way.
        for option, picture in (("off", plain), ("on", labelled)):
            with open(os.path.join(self.env["XDG_CONFIG_HOME"], "synthscope", "config"), "w") as f:
                f.write("labels = %s\n" % ("on" if option == "off" else "off"))
            t, at, wid = self.start("--labels", option)
            self.assertEqual(dump_when(self.x.display, None, lambda p: p == picture, wid=wid), picture, option)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

    def test_the_title_names_the_sound_and_follows_the_page_keys(self):
        names = sorted(os.path.basename(p)[:-len(".patch")]
                       for p in glob.glob(os.path.join(SOURCE, "share", "patches", "*.patch")))
        first, after = names[0], names[1]
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1", "--patch", first], env=self.env)
        self.addCleanup(t.close)
        at = t.expect(HELP_END)
        wid = self.search("synthscope: %s (Tab shows the labels)" % first)
        t.send(b"\x1b[6~")  # Page Down on the terminal
        at = t.expect("Sound 2 of ", start=at)
        self.assertEqual(self.search("synthscope: %s (" % after), wid)
        self.press_in_window(t, wid, "Prior", at)  # Page Up in the window
        self.assertEqual(self.search("synthscope: %s (" % first), wid)
        self.assertIn("Sound 1 of ", t.text()[at:])
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)

    def test_a_window_destroyed_behind_its_back_is_a_lost_display(self):
        t, at, wid = self.start()
        subprocess.run(["xdotool", "windowclose", wid], env=self.env, check=True, capture_output=True)
        at = t.expect(GONE, start=at)
        t.send("w")  # still playing, still listening
        t.expect("Note [61]", start=at)
        self.assertEqual(t.text().count(GONE), 1)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0, t.text()[-2000:])


if __name__ == "__main__":
    main()
