#!/usr/bin/python3
"""Writes window/font.h: the printable ASCII characters of DejaVu Sans Mono
(Debian's fonts-dejavu-core) at 12 pixels, one bit a pixel, for the labels
the window draws over the scope. Needs python3-pil; run it again only to
change the font:  /usr/bin/python3 scripts/make_font.py > window/font.h"""

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
SIZE = 12
WIDTH, HEIGHT = 7, 14

font = ImageFont.truetype(FONT, SIZE)
ascent, _ = font.getmetrics()
rows = []
for code in range(32, 127):
    image = Image.new("L", (WIDTH, HEIGHT), 0)
    ImageDraw.Draw(image).text((0, 0), chr(code), font=font, fill=255)
    glyph = []
    for y in range(HEIGHT):
        bits = 0
        for x in range(WIDTH):
            if image.getpixel((x, y)) >= 96:
                bits |= 1 << (WIDTH - 1 - x)
        glyph.append(bits)
    rows.append((code, glyph))

print("// The labels' font: printable ASCII (32 to 126) from DejaVu Sans Mono at")
print("// 12 pixels, %d x %d pixels a character, a row a byte (its top bit the" % (WIDTH, HEIGHT))
print("// leftmost of %d). Made by scripts/make_font.py." % WIDTH)
print("#pragma once")
print()
print("#include <cstdint>")
print()
print("namespace window {")
print()
print("inline constexpr int GlyphWidth = %d;" % WIDTH)
print("inline constexpr int GlyphHeight = %d;" % HEIGHT)
print()
print("inline constexpr std::uint8_t Glyphs[95][GlyphHeight] = {")
for code, glyph in rows:
    print("    {%s},  // %r" % (", ".join("0x%02x" % b for b in glyph), chr(code)))
print("};")
print()
print("}  // namespace window")
