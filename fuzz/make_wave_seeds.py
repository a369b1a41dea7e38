#!/usr/bin/env python3
"""Writes the wave fuzzer's seed corpus: one small file of each form the decoder plays (PCM 8 and
16 bits, extensible PCM, IMA and MS ADPCM, mono and stereo, with a fact chunk), and a few that
it refuses, into the directory given."""
import struct
import sys
from pathlib import Path


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def riff(*chunks):
    inner = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(inner)) + inner


def fmt(tag, channels, rate, align, bits, extra=b""):
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if extra:
        body += struct.pack("<H", len(extra)) + extra
    return chunk(b"fmt ", body)


def ramp(n, step=97):
    return b"".join(struct.pack("<h", (i * step) % 65536 - 32768) for i in range(n))


MS_PAIRS = [256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232]


def ms_format(channels, align, per_block):
    extra = struct.pack("<HH", per_block, 7) + struct.pack("<14h", *MS_PAIRS)
    return fmt(2, channels, 22050, align, 4, extra)


def ms_block(channels, align):
    head = bytes(range(channels))  # predictor index per channel
    head += struct.pack("<" + "h" * channels, *[16] * channels)  # delta
    head += struct.pack("<" + "h" * channels, *[100] * channels)
    head += struct.pack("<" + "h" * channels, *[-50] * channels)
    return head + bytes((i * 29) & 0xFF for i in range(align - len(head)))


def ima_block(channels, align):
    head = b"".join(struct.pack("<hBB", 1000, 10, 0) for _ in range(channels))
    return head + bytes((i * 53) & 0xFF for i in range(align - len(head)))


SUB_PCM = struct.pack("<HI", 16, 3) + struct.pack("<H", 1) + bytes(
    [0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])

SEEDS = {
    "pcm8_mono.wav": riff(fmt(1, 1, 8000, 1, 8), chunk(b"data", bytes(range(0, 250, 5)))),
    "pcm16_stereo.wav": riff(fmt(1, 2, 44100, 4, 16), chunk(b"data", ramp(40))),
    "pcm16_mono_odd_list.wav": riff(chunk(b"LIST", b"INFOxyz"), fmt(1, 1, 11025, 2, 16),
                                    chunk(b"data", ramp(15))),
    "extensible_pcm.wav": riff(fmt(0xFFFE, 2, 48000, 4, 16, SUB_PCM), chunk(b"data", ramp(16))),
    "ima_mono.wav": riff(fmt(0x11, 1, 22050, 36, 4, struct.pack("<H", 65)),
                         chunk(b"fact", struct.pack("<I", 100)),
                         chunk(b"data", ima_block(1, 36) * 2)),
    "ima_stereo.wav": riff(fmt(0x11, 2, 22050, 40, 4, struct.pack("<H", 33)),
                           chunk(b"data", ima_block(2, 40) * 2 + ima_block(2, 40)[:17])),
    "ms_mono.wav": riff(ms_format(1, 32, 52), chunk(b"fact", struct.pack("<I", 90)),
                        chunk(b"data", ms_block(1, 32) * 2)),
    "ms_stereo.wav": riff(ms_format(2, 64, 52), chunk(b"data", ms_block(2, 64) * 2)),
    "data_before_fmt.wav": riff(chunk(b"data", ramp(8)), fmt(1, 1, 8000, 2, 16)),
    "unknown_tag.wav": riff(fmt(0x55, 1, 8000, 1, 8), chunk(b"data", bytes(16))),
    "no_data.wav": riff(fmt(1, 1, 8000, 1, 8)),
}


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
