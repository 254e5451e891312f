"""What the tests see of the program's window: its pixels (dumped with xwd),
and, through an X client of the tests' own (python3-xlib), a close request
as a window manager sends it and the pictures the program puts up, counted
with the DAMAGE extension."""

import os
import re
import select
import struct
import subprocess
import threading
import time

from Xlib import X, display as xdisplay
from Xlib.ext import damage
from Xlib.protocol import event as xevent


def _window_title(state):
    """The title the program gives its window with the labels off or on (no
    sound's name), read from the one place that says it."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "window", "window_title.h")
    with open(source) as f:
        return re.search(r'Title%s = "([^"]*)";' % state, f.read()).group(1)


WINDOW = _window_title("LabelsOff")
WINDOW_LABELLED = _window_title("LabelsOn")


def channel(pixel, mask):
    """The 8-bit value of one colour channel, whatever the display's depth."""
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((pixel & mask) >> shift) * 255 // top


def dump_window(display, name=None, wid=None):
    """The window's pixels as rows of 0x00RRGGBB words; the window named
    `name`, or the one of id `wid`."""
    if wid is None:
        info = subprocess.run(["xwininfo", "-display", display, "-name", name], capture_output=True, text=True)
        found = re.search(r"Window id: (0x[0-9a-f]+)", info.stdout)
        assert found, "no window named %s: %s" % (name, info.stderr)
        wid = found.group(1)
    data = subprocess.run(["xwd", "-silent", "-display", display, "-id", str(wid)], capture_output=True,
                          check=True).stdout
    h = struct.unpack(">25I", data[:100])
    header_size, fmt, width, height, byte_order, bpp, stride, ncolors = h[0], h[2], h[4], h[5], h[7], h[11], h[12], h[19]
    masks = h[14:17]
    assert fmt == 2 and bpp in (16, 32), "expected a 16- or 32-bit ZPixmap"
    start = header_size + 12 * ncolors
    order = ("<" if byte_order == 0 else ">") + "%d%s" % (width, "I" if bpp == 32 else "H")
    rows = []
    for y in range(height):
        raw = struct.unpack_from(order, data, start + y * stride)
        rows.append([channel(p, masks[0]) << 16 | channel(p, masks[1]) << 8 | channel(p, masks[2]) for p in raw])
    return rows



def dump_when(display, name, ready, timeout=30, wid=None):
    """The window's pixels once `ready(pixels)` holds, dumped again until it
    does (a loaded machine draws late); the last dump when it never does,
    for the test's own check to show what differs."""
    deadline = time.monotonic() + timeout
    while True:
        pixels = dump_window(display, name, wid)
        if ready(pixels) or time.monotonic() >= deadline:
            return pixels
        time.sleep(0.1)

def row_colours(pixels):
    rows = {}
    for y, row in enumerate(pixels):
        colours = {p & 0xFFFFFF for p in row} - {0}
        if colours:
            rows[y] = colours
    return rows


def find_window(disp, name):
    """The top-level window whose WM_NAME is `name`, or None."""
    def search(w):
        try:
            if w.get_wm_name() == name:
                return w
            children = w.query_tree().children
        except Exception:  # a window that went away meanwhile
            return None
        for child in children:
            found = search(child)
            if found is not None:
                return found
        return None
    return search(disp.screen().root)


def close_window(display_name, name):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    disp = xdisplay.Display(display_name)
    try:
        window = find_window(disp, name)
        assert window is not None, "no window named " + name
        protocols = disp.intern_atom("WM_PROTOCOLS")
        delete = disp.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        # A round trip before the close: an X server that sees a connection
        # hang up before it has read its requests drops them, as a busy Xvfb
        # did (the program never saw the close).
        disp.sync()
    finally:
        disp.close()


class Presents:
    """Counts the pictures put on a window: every drawing the program does
    shows up as damage; damage reports less than PRESENT_GAP apart are one
    picture."""

    PRESENT_GAP = 0.005

    def __init__(self, display_name, name):
        self.disp = xdisplay.Display(display_name)
        assert self.disp.has_extension("DAMAGE"), "the X server has no DAMAGE extension"
        self.disp.damage_query_version()
        self.window = find_window(self.disp, name)
        assert self.window is not None, "no window named " + name
        self.damage = self.window.damage_create(damage.DamageReportRawRectangles)
        self.disp.flush()
        self.times = []
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self._listen, daemon=True)
        self.thread.start()

    def _listen(self):
        try:
            self._count()
        except Exception:  # the connection closed: the test has its counts
            pass

    def _count(self):
        last = -1.0
        while self.running:
            ready, _, _ = select.select([self.disp.fileno()], [], [], 0.05)
            if not ready and not self.disp.pending_events():
                continue
            while self.disp.pending_events():
                e = self.disp.next_event()
                if e.type == self.disp.extension_event.DamageNotify:
                    now = time.monotonic()
                    with self.lock:
                        if now - last > self.PRESENT_GAP:
                            self.times.append(now)
                        last = now

    def since(self, start):
        """The times of the pictures put up at or after `start`."""
        with self.lock:
            return [t for t in self.times if t >= start]

    def close(self):
        self.running = False
        self.thread.join(2)
        try:
            self.disp.close()
        except Exception:
            pass


LABEL_GROUND, LABEL_INK = 0x202020, 0xE0E0E0


def label_box(pixels):
    """The labels' box (left, top, right, bottom, inclusive) in a window's
    pixels, found by its dark ground: the longest run of rows with a good
    share of it, then the columns that have it in those rows; None when
    there is none."""
    rows = [sum(1 for p in row if p == LABEL_GROUND) >= 16 for row in pixels]
    best, start = None, None
    for y, has in enumerate(rows + [False]):
        if has and start is None:
            start = y
        elif not has and start is not None:
            if best is None or y - start > best[1] - best[0]:
                best = (start, y)
            start = None
    if best is None or best[1] - best[0] < 8:
        return None
    top, bottom = best[0], best[1] - 1
    counts = [0] * len(pixels[0])
    for y in range(top, bottom + 1):
        for x, p in enumerate(pixels[y]):
            counts[x] += p == LABEL_GROUND
    columns = [x for x, c in enumerate(counts) if c >= (bottom - top + 1) // 5]
    return (min(columns), top, max(columns), bottom)


def write_png(path, pixels):
    """The pixels as an 8-bit RGB PNG file."""
    import zlib
    raw = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))
