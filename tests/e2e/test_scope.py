"""The scope window of the real program under a virtual display: a dump of
the window (xwd) shows the rows that the off-screen tests expect."""

import os
import unittest

from harness import HELP, OUTPUT_MENU, SYNTHSCOPE, Terminal, Xvfb, main, start_picture
from xclient import WINDOW, dump_when, row_colours

BLUE = 0x0000FF


class ScopeWindow(unittest.TestCase):
    def test_window_shows_the_start_values_then_follows_the_keys(self):
        # On a 16-bit display too: the scope asks for 32-bit pixels and SDL converts.
        for depth in (24, 16):
            with self.subTest(depth=depth):
                self.check_display(depth)

    def check_display(self, depth):
        with Xvfb(depth) as x:
            env = dict(os.environ, DISPLAY=x.display)
            env.pop("SDL_VIDEODRIVER", None)
            t = Terminal([SYNTHSCOPE], env=env)
            try:
                self.check_window(x, t)
            finally:
                t.close()

    def check_window(self, x, t):
        t.expect(OUTPUT_MENU)
        t.send("41")
        t.expect(HELP)

        pixels = dump_when(x.display, WINDOW, lambda p: row_colours(p) == start_picture())
        self.assertEqual((len(pixels[0]), len(pixels)), (640, 800))
        rows = row_colours(pixels)
        self.assertEqual(rows, start_picture())
        self.assertTrue(all(p & 0xFFFFFF == BLUE for p in pixels[119]))

        t.send("e")  # the first modulator at 0.5 Hz: the blue trace leaves row 119
        t.expect("Note [58]")
        changed = row_colours(dump_when(x.display, WINDOW, lambda p: row_colours(p) != rows))
        blue_rows = {y for y, c in changed.items() if BLUE in c}
        self.assertNotEqual(changed, rows)
        self.assertGreater(len(blue_rows), 20)

        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)


if __name__ == "__main__":
    main()
