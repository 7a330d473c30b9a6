#!/usr/bin/env python3
"""Writes the library's icon resource (ui/win32/fenwix.ico) from the picture the X11 host gives its
frames (ui/x11/Icon.cpp): one 16 x 16 image with 16 colours, fully transparent pixels masked out.

Run from the source tree after the picture changes: tools/windows/make-icon.py
"""
import re
import struct
import sys
from pathlib import Path

source = Path(__file__).resolve().parents[2]
picture = (source / "ui/x11/Icon.cpp").read_text()
values = [int(v, 16) if v.startswith("0x") else int(v)
          for v in re.findall(r"\b(0x[0-9A-Fa-f]+|\d+)\b", picture.split("icon = {", 1)[1].split("};", 1)[0])]
width, height, pixels = values[0], values[1], values[2:]
if (width, height) != (16, 16) or len(pixels) != 256:
    sys.exit("the picture is not 16 x 16")

palette = [0x000000]
for argb in pixels:
    if argb >> 24 and argb & 0xFFFFFF not in palette:
        palette.append(argb & 0xFFFFFF)
if len(palette) > 16:
    sys.exit("the picture has more than 16 colours")
palette += [0] * (16 - len(palette))

def index(argb):
    return palette.index(argb & 0xFFFFFF) if argb >> 24 else 0

# Rows bottom to top: 4-bit colour indices, then the 1-bit mask (set: transparent) padded to 32 bits.
colours = b""
mask = b""
for y in reversed(range(16)):
    row = pixels[y * 16:(y + 1) * 16]
    colours += bytes((index(row[x]) << 4) | index(row[x + 1]) for x in range(0, 16, 2))
    bits = 0
    for x in range(16):
        if not row[x] >> 24:
            bits |= 0x8000 >> x
    mask += struct.pack(">H", bits) + b"\0\0"

header = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 4, 0, len(colours) + len(mask), 0, 0, 16, 0)
image = header + b"".join(struct.pack("<I", c) for c in palette) + colours + mask
directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 16, 0, 1, 4, len(image), 22)
(source / "ui/win32/fenwix.ico").write_bytes(directory + image)
