#!/usr/bin/env python3
"""Writes resources/mid/MarkerTemplate.mid: the song users copy section
markers from. Format 1, nine tracks, 960 ticks per quarter note; track 1
holds the tempo, the meter and one marker per style section (one bar of 4/4
is the unit); tracks 2-9 set up the eight style parts on channels 9-16.

    scripts/lib/genmarkertemplate.py [OUT]
"""
import struct
import sys

DIVISION = 960
BAR = DIVISION * 4
END_BAR = 33

MARKERS = [
    ("Intro I", 2), ("Fill A", 3), ("Main A", 4), ("Fill B", 6), ("Main B", 7),
    ("Fill C", 9), ("Main C", 10), ("Fill D", 12), ("Main D", 13), ("Break", 15),
    ("Ending I", 16), ("Intro II", 17), ("Ending II", 21), ("Intro III", 25),
    ("Ending III", 29), ("End of Section", END_BAR),
]

# name, bank MSB, bank LSB, program (channels 9-16 in order).
PARTS = [
    ("Rhythm1", 127, 0, 0), ("Rhythm2", 127, 0, 0), ("Bass", 0, 0, 33),
    ("Chord1", 0, 0, 0), ("Chord2", 0, 0, 24), ("Pad", 0, 0, 48),
    ("Phrase1", 0, 0, 56), ("Phrase2", 0, 0, 65),
]

# Our own maker tag: the non-commercial manufacturer id 0x7D.
MAKER_META = bytes([0x7D, 0x00, 0x01])
GM_ON = bytes([0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7])
MAKER_ON = bytes([0xF0, 0x7D, 0x10, 0x00, 0x01, 0xF7])


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def meta(kind, data):
    return bytes([0xFF, kind]) + vlq(len(data)) + data


def sysex(message):
    return bytes([0xF0]) + vlq(len(message) - 1) + message[1:]


def track(events):
    """events: (absolute tick, bytes) in time order."""
    body = b""
    last = 0
    for tick, data in events:
        body += vlq(tick - last) + data
        last = tick
    return b"MTrk" + struct.pack(">I", len(body)) + body


def conductor():
    events = [
        (0, meta(0x03, b"template")),
        (0, meta(0x51, (500000).to_bytes(3, "big"))),  # 120 BPM
        (0, meta(0x58, bytes([4, 2, 24, 8]))),         # 4/4
    ]
    for name, bar in MARKERS:
        events.append(((bar - 1) * BAR, meta(0x06, name.encode("latin-1"))))
    events.append(((END_BAR - 1) * BAR, meta(0x2F, b"")))
    return track(events)


def part(index, name, msb, lsb, program):
    channel = 8 + index
    events = [(0, meta(0x7F, MAKER_META)), (0, meta(0x03, name.encode("latin-1")))]
    if index == 0:
        events += [(0, sysex(GM_ON)), (0, sysex(MAKER_ON))]
    events += [
        (0, bytes([0xB0 | channel, 0x00, msb])),
        (0, bytes([0xB0 | channel, 0x20, lsb])),
        (0, bytes([0xC0 | channel, program])),
        ((END_BAR - 1) * BAR, meta(0x2F, b"")),
    ]
    return track(events)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/mid/MarkerTemplate.mid"
    data = b"MThd" + struct.pack(">IHHH", 6, 1, 1 + len(PARTS), DIVISION)
    data += conductor()
    for i, (name, msb, lsb, program) in enumerate(PARTS):
        data += part(i, name, msb, lsb, program)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
