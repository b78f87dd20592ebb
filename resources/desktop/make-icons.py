#!/usr/bin/env python3
"""Draws the desktop icons: the panel's 16 x 16 window icon, taken from the
XPM compiled into the program, scaled up pixel for pixel (no smoothing, so it
stays as crisp as the window icon) to each size the desktop asks for.

Run from anywhere; writes vk7248fp-<size>.png next to this script.
"""
import pathlib
import re
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ICONS = HERE.parent.parent / "vk5927" / "softfrontpanel_lib" / "vk5927fp_icons.cpp"
SIZES = (16, 32, 48, 64)


def window_icon():
    source = ICONS.read_text()
    block = re.search(r"windowIconXpm\[\]\s*=\s*\{(.*?)\};", source, re.S).group(1)
    lines = re.findall(r'"([^"]*)"', block)
    width, height, colours, per_pixel = map(int, lines[0].split())
    palette = {}
    for line in lines[1:1 + colours]:
        key, value = line[:per_pixel], line[per_pixel:].split()[-1]
        if value.lower() == "none":
            palette[key] = (0, 0, 0, 0)
        else:
            palette[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
    rows = lines[1 + colours:1 + colours + height]
    return [[palette[row[x * per_pixel:(x + 1) * per_pixel]] for x in range(width)]
            for row in rows]


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    icon = window_icon()
    for size in SIZES:
        scale = size // len(icon)
        big = [[p for p in row for _ in range(scale)] for row in icon for _ in range(scale)]
        (HERE / f"vk7248fp-{size}.png").write_bytes(png(big))


if __name__ == "__main__":
    main()
