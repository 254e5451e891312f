"""The window on screens of three sizes, each its own Xvfb: the first size
fits the screen (1366 x 768: reduced; 1920 x 1080: 1 x; 3840 x 2160: 2 x),
the picture at a whole multiple is the renderer's picture pixel for pixel,
a resize (xdotool) keeps the aspect and redraws, Tab puts the labels in a
box of their own that covers no trace and cuts no line, and the title says
whether they show. SYNTHSCOPE_SCREENSHOTS=DIR keeps a PNG of each window
with its labels (docs/window-*.png)."""

import os
import struct
import subprocess
import tempfile
import unittest

from harness import SYNTHSCOPE, Terminal, Xvfb, main, start_picture
from xclient import LABEL_GROUND, LABEL_INK, WINDOW, WINDOW_LABELLED, dump_when, label_box, write_png

HELP_END = "(foireuxmaismarche)\n"
RENDER = SYNTHSCOPE + "-render"

# The screen, the window's first size there, and a size to resize it to.
SCREENS = [
    ("1366x768", (576, 720), (700, 700)),
    ("1920x1080", (640, 800), (1400, 900)),
    ("3840x2160", (1280, 1600), (2000, 2100)),
]


def picture_size(width, height):
    """The picture's size in a window: the largest whole multiple that fits
    (at most 3), or 4n x 5n below 1 x."""
    k = min(width // 640, height // 800, 3)
    if k >= 1:
        return 640 * k, 800 * k, k
    n = min(width // 4, height // 5)
    return 4 * n, 5 * n, 0


def renderer_picture(folder):
    """The start sound's picture as the renderer saves it (24-bit BMP, bottom row first)."""
    bmp, wav = os.path.join(folder, "start.bmp"), os.path.join(folder, "start.wav")
    subprocess.run([RENDER, "--bmp", bmp, wav, ":0.1s"], check=True, capture_output=True)
    with open(bmp, "rb") as f:
        data = f.read()
    offset, width, height = struct.unpack_from("<I", data, 10)[0], *struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):
        at = offset + (height - 1 - y) * stride
        rows.append([data[at + 3 * x + 2] << 16 | data[at + 3 * x + 1] << 8 | data[at + 3 * x] for x in range(width)])
    return rows


class WindowSizes(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.picture = renderer_picture(self.dir.name)
        rows = start_picture()
        self.first_row, self.last_row = min(rows), max(rows)

    def test_the_window_fits_each_screen_and_keeps_the_picture_exact(self):
        for screen, first, resized in SCREENS:
            with self.subTest(screen=screen):
                self.check_screen(screen, first, resized)

    def check_screen(self, screen, first, resized):
        with Xvfb(size=screen) as x:
            env = dict(os.environ, DISPLAY=x.display, XDG_CONFIG_HOME=os.path.join(self.dir.name, "config"))
            env.pop("SDL_VIDEODRIVER", None)
            t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1"], env=env)
            self.addCleanup(t.close)
            at = t.expect(HELP_END)
            self.env, self.display = env, x.display
            self.wid = self.search(WINDOW)
            screen_w, screen_h = (int(v) for v in screen.split("x"))

            pixels = self.dump(first, lambda p: self.traces(p, None) is not None)
            self.assertEqual((len(pixels[0]), len(pixels)), first)
            self.assertLessEqual(first[0], screen_w)
            self.assertLessEqual(first[1], screen_h)
            self.check_picture(pixels)
            at = self.check_labels(t, at, first, screen)

            # Whole, so that xwd can dump it: a window manager keeps a resized
            # window on the screen, Xvfb has none, and SDL2 (under sdl12-compat)
            # centres a new window, which the larger size would push past the
            # screen's edge; xwd returns only what is on the screen.
            subprocess.run(["xdotool", "windowmove", self.wid, "0", "0"], env=env, check=True)
            subprocess.run(["xdotool", "windowsize", self.wid, str(resized[0]), str(resized[1])], env=env, check=True)
            # Redrawn once the picture is where the new size puts it.
            w = picture_size(*resized)[0]
            left = (resized[0] - w) // 2
            pixels = self.dump(resized, lambda p: (self.traces(p, None) or (0, 0, 0, 0))[0::2] == (left, left + w - 1))
            self.check_picture(pixels)
            self.check_labels(t, at, resized, None)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

    def search(self, title):
        return subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % title.replace("(", "\\(").replace(
            ")", "\\)")], env=self.env, capture_output=True, text=True, check=True, timeout=30).stdout.split()[0]

    def dump(self, size, ready):
        return dump_when(self.display, None, lambda p: (len(p[0]), len(p)) == size and ready(p), wid=self.wid)

    def traces(self, pixels, box):
        """The bounds (left, top, right, bottom) of what is not black, outside the labels' box."""
        xs, ys = [], []
        for y, row in enumerate(pixels):
            for x, p in enumerate(row):
                if p and not (box and box[0] <= x <= box[2] and box[1] <= y <= box[3]):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def check_picture(self, pixels):
        """The picture where the window's size puts it, the aspect kept: at a
        whole multiple each pixel a block of the renderer's own."""
        width, height = len(pixels[0]), len(pixels)
        w, h, k = picture_size(width, height)
        x0, y0 = (width - w) // 2, (height - h) // 2
        self.check_extent(pixels, (x0, y0, w, h), None)
        if k:
            for y in range(800 * k):
                row = pixels[y0 + y]
                want = self.picture[y // k]
                for x in range(0, 640 * k):
                    if row[x0 + x] != want[x // k]:
                        self.fail("pixel (%d, %d) at %d x is %06x, the renderer's %06x" %
                                  (x, y, k, row[x0 + x], want[x // k]))

    def check_extent(self, pixels, rect, box):
        """The traces span the picture's width (the start picture's row 119 is
        a full-width line) and the rows they take there, scaled."""
        left, top, right, bottom = self.traces(pixels, box)
        x0, y0, w, h = rect
        self.assertEqual((left, right), (x0, x0 + w - 1))
        self.assertAlmostEqual(top, y0 + self.first_row * h / 800, delta=2)
        self.assertAlmostEqual(bottom, y0 + (self.last_row + 1) * h / 800 - 1, delta=2)

    def check_labels(self, t, at, size, screen):
        """Tab: the title says so, the box covers no trace and cuts no line; Tab again."""
        subprocess.run(["xdotool", "key", "--window", self.wid, "Tab"], env=self.env, check=True)
        at = t.expect("Note [", start=at)
        self.assertEqual(self.search(WINDOW_LABELLED), self.wid)
        pixels = self.dump(size, lambda p: label_box(p) is not None)
        box = label_box(pixels)
        left, top, right, bottom = box
        inside = {pixels[y][x] for y in range(top, bottom + 1) for x in range(left, right + 1)}
        self.assertEqual(inside, {LABEL_GROUND, LABEL_INK})
        # A margin of ground all round: no line runs past the box.
        for y in list(range(top, top + 4)) + list(range(bottom - 3, bottom + 1)):
            self.assertEqual(set(pixels[y][left:right + 1]), {LABEL_GROUND}, "ink on the box's row %d" % y)
        for y in range(top, bottom + 1):
            self.assertEqual(set(pixels[y][left:left + 4] + pixels[y][right - 3:right + 1]), {LABEL_GROUND})
        # The whole picture is there, beside or above the box, not under it.
        tl, tt, tr, tb = self.traces(pixels, box)
        w = tr - tl + 1
        h = w * 5 // 4
        y0 = round(tt - self.first_row * h / 800)
        self.check_extent(pixels, (tl, y0, w, h), box)
        self.assertTrue(right < tl or left > tr or bottom < y0 or top >= y0 + h, (box, (tl, y0, w, h)))
        if screen and os.environ.get("SYNTHSCOPE_SCREENSHOTS"):
            write_png(os.path.join(os.environ["SYNTHSCOPE_SCREENSHOTS"], "window-%s.png" % screen), pixels)
        subprocess.run(["xdotool", "key", "--window", self.wid, "Tab"], env=self.env, check=True)
        at = t.expect("Note [", start=at)
        self.assertEqual(self.search(WINDOW), self.wid)
        return at


if __name__ == "__main__":
    main()
