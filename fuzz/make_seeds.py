#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: one small bitmap file of each layout the loader knows, and a
few that it refuses, into the directory given."""
import struct
import sys
from pathlib import Path


def info_header(width, height, bits, compression=0, colors_used=0, size=40):
    h = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 2835, 2835,
                    colors_used, 0)
    return struct.pack("<I", size) + h[4:] + bytes(max(0, size - 40))


def core_header(width, height, bits):
    return struct.pack("<IHHHH", 12, width, height, 1, bits)


def colors(n, entry):
    out = b""
    for i in range(n):
        rgb = ((i * 37 + 11) & 0xFF, (i * 71 + 5) & 0xFF, (i * 13 + 200) & 0xFF)
        out += bytes((rgb[2], rgb[1], rgb[0])) + (b"\0" if entry == 4 else b"")
    return out


def rows(width, height, bits, value=lambda x, y: (x * 3 + y) & 0xFF):
    stride = (width * bits + 31) // 32 * 4
    out = b""
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            v = value(x, y)
            if bits == 24:
                row[3 * x:3 * x + 3] = bytes((v, 255 - v, (v * 7) & 0xFF))
            elif bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 1:
                row[x // 8] |= (v & 1) << (7 - x % 8)
        out += bytes(row)
    return out


def bitmap_file(packed, type_=b"BM"):
    return type_ + struct.pack("<IHHI", 14 + len(packed), 0, 0, 0) + packed


RLE8 = bytes([3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 7, 0, 0, 4, 9, 0, 1])
RLE4 = bytes([5, 0x9A, 0, 3, 0x12, 0x30, 0, 0, 0, 5, 0x45, 0x67, 0x80, 0, 0, 2, 1, 0, 0, 1])

SEEDS = {
    "win24.bmp": info_header(5, 3, 24) + rows(5, 3, 24),
    "win24_topdown.bmp": info_header(3, -2, 24) + rows(3, 2, 24),
    "win24_colors_used.bmp": info_header(2, 2, 24, 0, 4) + colors(4, 4) + rows(2, 2, 24),
    "win8.bmp": info_header(6, 3, 8) + colors(256, 4) + rows(6, 3, 8),
    "win8_colors_used.bmp": info_header(5, 2, 8, 0, 20) + colors(20, 4) + rows(5, 2, 8),
    "win4.bmp": info_header(7, 2, 4) + colors(16, 4) + rows(7, 2, 4),
    "win1.bmp": info_header(9, 2, 1) + colors(2, 4) + rows(9, 2, 1),
    "win8_rle8.bmp": info_header(8, 3, 8, 1, 16) + colors(16, 4) + RLE8,
    "win4_rle4.bmp": info_header(8, 3, 4, 2) + colors(16, 4) + RLE4,
    "os2_24.bmp": core_header(3, 2, 24) + rows(3, 2, 24),
    "os2_8.bmp": core_header(4, 2, 8) + colors(256, 3) + rows(4, 2, 8),
    "os2_4.bmp": core_header(5, 3, 4) + colors(16, 3) + rows(5, 3, 4),
    "os2_1.bmp": core_header(10, 2, 1) + colors(2, 3) + rows(10, 2, 1),
    "win16.bmp": info_header(2, 2, 16) + bytes(8),
    "win32.bmp": info_header(2, 2, 32) + bytes(16),
    "win_bitfields.bmp": info_header(2, 2, 32, 3) + bytes(28),
    "win_header108.bmp": info_header(2, 2, 24, 0, 0, 108) + rows(2, 2, 24),
}


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, packed in SEEDS.items():
        (out / name).write_bytes(bitmap_file(packed))
    (out / "not_bm.bmp").write_bytes(bitmap_file(SEEDS["win24.bmp"], b"MB"))
    (out / "file_header_only.bmp").write_bytes(bitmap_file(b""))


if __name__ == "__main__":
    main()
