"""The window a player can read and play, under Xvfb: keys pressed in the
window (sent with xdotool) act as on the terminal, ESC included; Tab shows
and hides the labels, which draw over a box of the picture and nowhere else,
and are remembered for the next start; a window destroyed behind the
program's back (xdotool windowclose) is a lost display: one line, and the
sound plays on."""

import os
import re
import subprocess
import tempfile
import unittest

from harness import SYNTHSCOPE, Terminal, Xvfb, main, start_picture
from xclient import WINDOW, dump_when, row_colours

HELP_END = "(foireuxmaismarche)\n"
GONE = "The window is gone (the display went away): playing on with sound and console only\n"
READOUT = re.compile(r"Note \[(-?\d+)\] -> \[[^]]*\]\n((?:Freq \[[^]]*\] Ampl \[[^]]*\] Phase \[[^]]*\] - .*\n){5})")
# No key follows itself: xdotool's events all carry the time 0, and SDL
# takes a release followed at once by a press of the same key for the
# keyboard's auto-repeat and drops both, when the next press is already
# queued as the release is read (seen on a loaded machine).
KEYS = ["e", "t", "e", "t", "+", "4", "w", "z", "a"]


def settings(text):
    """Each read-out's note and base fields (the effective fields after the
    dash are the scope's, computed on their own time)."""
    return [(note, re.sub(r" - .*", "", lines)) for note, lines in READOUT.findall(text)]



def changed_pixels(before, after):
    return sum(1 for y, row in enumerate(before) for x, p in enumerate(row) if p != after[y][x])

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
        wid = subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % re.escape(WINDOW)], env=self.env,
                             capture_output=True, text=True, check=True).stdout.split()[0]
        return t, at, wid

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
        on_terminal = settings(t.text())

        t, at, wid = self.start()
        for key in KEYS:
            at = self.press_in_window(t, wid, {"+": "plus"}.get(key, key), at)
        subprocess.run(["xdotool", "key", "--window", wid, "Escape"], env=self.env, check=True, capture_output=True)
        self.assertEqual(t.wait(), 0)
        self.assertEqual(settings(t.text()), on_terminal)
        self.assertEqual(len(on_terminal), len(KEYS))

    def test_tab_draws_the_labels_over_a_box_only_and_they_are_remembered(self):
        t, at, wid = self.start()
        plain = dump_when(self.x.display, WINDOW, lambda p: row_colours(p) == start_picture())
        at = self.press_in_window(t, wid, "Tab", at)
        labelled = dump_when(self.x.display, WINDOW, lambda p: changed_pixels(plain, p) > 1000)
        changed = [(x, y) for y, row in enumerate(plain) for x, p in enumerate(row) if p != labelled[y][x]]
        self.assertGreater(len(changed), 1000)
        # Every changed pixel lies in one box at the bottom left, and the box is
        # the labels' (their dark ground and light ink), the rest the picture.
        right = max(x for x, _ in changed)
        top = min(y for _, y in changed)
        self.assertEqual(max(y for _, y in changed), len(plain) - 1)
        self.assertEqual(min(x for x, _ in changed), 0)
        self.assertGreater(top, 600)
        self.assertLess(right, 640)
        box = {labelled[y][x] & 0xFFFFFF for y in range(top, len(plain)) for x in range(0, right + 1)}
        self.assertEqual(box, {0x202020, 0xE0E0E0})
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "synthscope", "config")) as f:
            self.assertIn("labels = on\n", f.read())
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)

        # The next start shows them from the first picture; Tab hides them again.
        t, at, wid = self.start()
        self.assertEqual(dump_when(self.x.display, WINDOW, lambda p: p == labelled), labelled)
        at = self.press_in_window(t, wid, "Tab", at)
        self.assertEqual(dump_when(self.x.display, WINDOW, lambda p: p == plain), plain)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)

        # The command line wins over what was remembered, either way.
        for option, picture in (("off", plain), ("on", labelled)):
            with open(os.path.join(self.env["XDG_CONFIG_HOME"], "synthscope", "config"), "w") as f:
                f.write("labels = %s\n" % ("on" if option == "off" else "off"))
            t, at, wid = self.start("--labels", option)
            self.assertEqual(dump_when(self.x.display, WINDOW, lambda p: p == picture), picture, option)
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
