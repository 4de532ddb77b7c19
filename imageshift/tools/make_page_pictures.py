#!/usr/bin/env python3
"""Writes the image-shift pane's four page pictures as small RGBA TIFF files.

Each picture is a sheet of paper with a folded corner, a few lines of "text"
and a large mark for the side: a filled block at the top of the front page, a
hollow one on the back page, so that front and back can be told apart at a
glance. Portrait sheets are 48 x 64 pixels, landscape ones 64 x 48.

Usage: make_page_pictures.py [OUTPUT_DIR]
(default: the bundle's Resources folder next to this tree).
"""
import os
import struct
import sys

PAPER = (255, 255, 255, 255)
EDGE = (96, 96, 96, 255)
FOLD = (208, 208, 208, 255)
TEXT = (150, 150, 170, 255)
MARK = (40, 90, 180, 255)
CLEAR = (0, 0, 0, 0)


def page(width, height, front):
    px = [[CLEAR] * width for _ in range(height)]
    fold = 10
    for y in range(height):
        for x in range(width):
            # The folded-away corner at the top right stays transparent.
            if x - (width - 1 - fold) > y:
                continue
            edge = x == 0 or y == height - 1 or y == 0 or x == width - 1
            on_fold_edge = x - (width - 1 - fold) == y
            if edge or on_fold_edge:
                px[y][x] = EDGE
            elif x > width - 1 - fold and y < fold and x - (width - 1 - fold) < y:
                px[y][x] = FOLD
            else:
                px[y][x] = PAPER
    # The side mark: a block near the top left.
    for y in range(5, 5 + height // 5):
        for x in range(5, 5 + width // 3):
            border = y in (5, 4 + height // 5) or x in (5, 4 + width // 3)
            if front or border:
                px[y][x] = MARK
    # Lines of text below it.
    y = 8 + height // 5
    while y < height - 6:
        for x in range(5, width - 6):
            px[y][x] = TEXT
        y += 5
    return px


def tiff(pixels):
    height = len(pixels)
    width = len(pixels[0])
    data = b"".join(bytes(p) for row in pixels for p in row)
    entries = []

    def entry(tag, kind, count, value):
        entries.append((tag, kind, count, value))

    header = 8
    strip_offset = header
    bits_offset = strip_offset + len(data)
    # Image data first, then the bits-per-sample array, then the directory.
    bits = struct.pack("<4H", 8, 8, 8, 8)
    ifd_offset = bits_offset + len(bits)
    entry(256, 3, 1, width)             # ImageWidth
    entry(257, 3, 1, height)            # ImageLength
    entry(258, 3, 4, bits_offset)       # BitsPerSample (offset)
    entry(259, 3, 1, 1)                 # Compression: none
    entry(262, 3, 1, 2)                 # Photometric: RGB
    entry(273, 4, 1, strip_offset)      # StripOffsets
    entry(277, 3, 1, 4)                 # SamplesPerPixel
    entry(278, 3, 1, height)            # RowsPerStrip
    entry(279, 4, 1, len(data))         # StripByteCounts
    entry(284, 3, 1, 1)                 # PlanarConfiguration: contiguous
    entry(338, 3, 1, 2)                 # ExtraSamples: unassociated alpha
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += data
    out += bits
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "bundles", "ImageShiftPlugin", "Contents", "Resources")
    target = sys.argv[1] if len(sys.argv) > 1 else default
    os.makedirs(target, exist_ok=True)
    pictures = {
        "portrait_f": page(48, 64, True),
        "portrait_b": page(48, 64, False),
        "landscape_f": page(64, 48, True),
        "landscape_b": page(64, 48, False),
    }
    for name, pixels in pictures.items():
        with open(os.path.join(target, name + ".tif"), "wb") as f:
            f.write(tiff(pixels))


if __name__ == "__main__":
    main()
