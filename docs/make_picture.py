#!/usr/bin/python3
"""Makes docs/scope.png, the README's picture of the scope, and the
program's icons (share/icons/NxN/synthscope.png), with the offline renderer: the
pulse with its amplitude, frequency and phase modulated. Run from the
project root after building:

    docs/make_picture.py
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RENDER = os.path.join(ROOT, "build", "synthscope-render")
# LFO1 (amplitude) at 2 Hz with depth 0.5, LFO2 (frequency) at 0.3 Hz,
# LFO3 (phase) at 3 Hz, LFO4 (frequency) at 2 Hz as a shifted ramp.
SCRIPT = ["eeee" + "f" * 50 + ":4410", "ttt" + "h" * 80 + ":4410", "uuu" + "k" * 70 + ":4410",
          "oo" + "4" * 3 + "m" * 90 + ":4410"]


def bmp_to_rows(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bpp = struct.unpack_from("<iiHH", data, 18)
    step = bpp // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = y if height < 0 else abs(height) - 1 - y
        line = data[offset + src * stride: offset + src * stride + width * step]
        rows.append(b"".join(line[x * step:x * step + 3][::-1] for x in range(width)))  # BGR to RGB
    return width, abs(height), rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def icon_rows(width, rows, size):
    """The picture's top square (both bands of the scope) at size x size:
    each icon pixel is the brightest of the square's pixels it covers, so
    thin traces stay visible."""
    rgb = [[tuple(r[3 * x:3 * x + 3]) for x in range(width)] for r in rows[:width]]
    out = []
    for y in range(size):
        y0, y1 = y * width // size, max((y + 1) * width // size, y * width // size + 1)
        line = b""
        for x in range(size):
            x0, x1 = x * width // size, max((x + 1) * width // size, x * width // size + 1)
            line += bytes(max((rgb[j][i] for j in range(y0, y1) for i in range(x0, x1)), key=sum))
        out.append(line)
    return out


def main():
    with tempfile.TemporaryDirectory() as tmp:
        bmp = os.path.join(tmp, "scope.bmp")
        subprocess.run([RENDER, "--bmp", bmp, os.path.join(tmp, "scope.wav")] + SCRIPT, check=True,
                       stdout=subprocess.DEVNULL)
        width, height, rows = bmp_to_rows(bmp)
        write_png(os.path.join(ROOT, "docs", "scope.png"), width, height, rows)
        for size in ICON_SIZES:
            folder = os.path.join(ROOT, "share", "icons", "%dx%d" % (size, size))
            os.makedirs(folder, exist_ok=True)
            write_png(os.path.join(folder, "synthscope.png"), size, size, icon_rows(width, rows, size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
