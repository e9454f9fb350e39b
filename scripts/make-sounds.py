#!/usr/bin/env python3
"""Writes the game's sound effects and its two music loops to assets/sounds/.

Everything is synthesised here with the standard library alone, so the sounds are
ours and the output is the same on every run (the noise comes from a generator
with a fixed seed). One style throughout: bright marimba-like plucks in C major,
soft round envelopes, a little sparkle on the good news and a silly trombone on
the bad. Files are mono, 22050 Hz, 16-bit WAV: small enough to keep in memory as
they are, and no decoder beyond WAV is needed.

    python3 scripts/make-sounds.py            # writes assets/sounds/*.wav
    python3 scripts/make-sounds.py --check    # fails when a committed file differs

The file names are the names the game asks for (services/Sounds.h).
"""

import argparse
import io
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
EFFECT_PEAK = 0.72
MUSIC_PEAK = 0.30
LIMIT_BYTES = 1 << 20  # every sound together stays under 1 MiB

TAU = 2 * math.pi


def midi(n):
    """Frequency of MIDI note n (69 = A4 = 440 Hz)."""
    return 440.0 * 2 ** ((n - 69) / 12)


NOTE = {name: i for i, name in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def n(name):
    """'C5' -> MIDI number."""
    pitch, octave = name[:-1], int(name[-1])
    return NOTE[pitch] + 12 * (octave + 1)


class Buffer:
    """A mono signal of floats that voices are mixed into."""

    def __init__(self, seconds):
        self.data = [0.0] * int(round(seconds * RATE))

    def add(self, start, samples, gain=1.0):
        first = int(round(start * RATE))
        data = self.data
        for i, s in enumerate(samples):
            j = first + i
            if j >= len(data):
                break
            data[j] += s * gain

    def add_wrapped(self, start, samples, gain=1.0):
        """Mixes in a voice whose tail wraps round to the start: the loop is seamless."""
        first = int(round(start * RATE))
        data = self.data
        size = len(data)
        for i, s in enumerate(samples):
            data[(first + i) % size] += s * gain


def envelope(i, count, attack, release):
    """Linear attack and release in samples, 1 between."""
    a = min(1.0, i / attack) if attack > 0 else 1.0
    r = min(1.0, (count - i) / release) if release > 0 else 1.0
    return min(a, r)


def pluck(freq, seconds, decay=0.18, partials=((1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)), attack=0.002):
    """A marimba-like note: a few harmonics, each dying faster the higher it is."""
    count = int(seconds * RATE)
    att = max(1, int(attack * RATE))
    rel = max(1, int(0.01 * RATE))
    out = []
    for i in range(count):
        t = i / RATE
        s = 0.0
        for k, w in partials:
            s += w * math.exp(-t * k / decay) * math.sin(TAU * freq * k * t)
        out.append(s * envelope(i, count, att, rel))
    return out


def glide(f0, f1, seconds, decay=None, partials=((1, 1.0), (2, 0.2)), attack=0.004, curve=1.0):
    """A tone whose pitch moves from f0 to f1; with `decay` it also dies away."""
    count = int(seconds * RATE)
    att = max(1, int(attack * RATE))
    rel = max(1, int(0.015 * RATE))
    out = []
    phase = 0.0
    for i in range(count):
        x = (i / max(1, count - 1)) ** curve
        f = f0 + (f1 - f0) * x
        phase += TAU * f / RATE
        s = sum(w * math.sin(phase * k) for k, w in partials)
        if decay:
            s *= math.exp(-(i / RATE) / decay)
        out.append(s * envelope(i, count, att, rel))
    return out


def brassy(freq, seconds, vibrato=0.0, bend=0.0):
    """The silly trombone: a buzzy tone whose brightness opens and closes (a wah)."""
    count = int(seconds * RATE)
    att = int(0.02 * RATE)
    rel = int(0.06 * RATE)
    out = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        f = freq * (1 + bend * t / seconds) * (1 + vibrato * math.sin(TAU * 5.5 * t))
        phase += TAU * f / RATE
        wah = 0.5 - 0.5 * math.cos(TAU * min(1.0, t / seconds))  # opens, then closes
        s = 0.0
        for k in range(1, 7):
            s += (1.0 / k) * (0.25 + 0.75 * wah) ** (k - 1) * math.sin(phase * k)
        out.append(s * envelope(i, count, att, rel))
    return out


class Noise:
    """White noise from a generator with a fixed seed: the same every run."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def burst(self, seconds, decay, bright=True):
        count = int(seconds * RATE)
        out = []
        last = 0.0
        for i in range(count):
            w = self.rng.uniform(-1, 1)
            s = (w - last) if bright else (w + last) * 0.5  # a crude high or low pass
            last = w
            out.append(s * math.exp(-(i / RATE) / decay) * envelope(i, count, 1, 20))
        return out


def kick(seconds=0.16):
    return glide(140, 45, seconds, decay=0.07, partials=((1, 1.0),), attack=0.001, curve=0.4)


def normalised(data, peak):
    top = max(1e-9, max(abs(s) for s in data))
    return [s * peak / top for s in data]


def wav_bytes(data):
    frames = bytearray()
    for s in data:
        v = int(round(max(-1.0, min(1.0, s)) * 32767))
        frames += struct.pack("<h", v)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return out.getvalue()


# ---- effects ---------------------------------------------------------------------------


def ingredient_placed():
    """A part lands on the stack: a round 'plop' that rises."""
    b = Buffer(0.16)
    b.add(0, glide(420, 880, 0.05, partials=((1, 1.0), (2, 0.15))), 0.6)
    b.add(0.035, pluck(midi(n("A5")), 0.125, decay=0.05), 0.8)
    return b.data


def side_placed():
    """A drink, fries or a donut beside the plate: two quick notes up."""
    b = Buffer(0.28)
    b.add(0, pluck(midi(n("G5")), 0.12, decay=0.05), 0.8)
    b.add(0.08, pluck(midi(n("C6")), 0.2, decay=0.07), 0.9)
    return b.data


def mistake():
    """A wrong ingredient: a soft, buzzy 'bonk-bonk' going down."""
    b = Buffer(0.42)
    square = ((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.1))
    b.add(0, glide(midi(n("A#3")), midi(n("A3")), 0.17, decay=0.12, partials=square), 0.9)
    b.add(0.18, glide(midi(n("F3")), midi(n("E3")), 0.24, decay=0.14, partials=square), 0.9)
    return b.data


def order_complete():
    """The whole order built: a bright arpeggio that rings out with a sparkle on top."""
    b = Buffer(1.15)
    for i, name in enumerate(["C5", "E5", "G5", "C6"]):
        b.add(0.075 * i, pluck(midi(n(name)), 0.7, decay=0.28), 0.7)
    for name in ["E6", "G6"]:
        b.add(0.3, pluck(midi(n(name)), 0.85, decay=0.35, partials=((1, 1.0), (2, 0.2))), 0.35)
    for i, name in enumerate(["G6", "C7", "E7", "G7"]):
        b.add(0.42 + 0.07 * i, pluck(midi(n(name)), 0.3, decay=0.08, partials=((1, 1.0),)), 0.22)
    return b.data


def time_low():
    """One second of the last five: a wood-block tick and tock (played five times)."""
    noise = Noise(5)
    b = Buffer(1.0)
    block = ((1, 1.0), (2.4, 0.3))
    b.add(0, pluck(1760, 0.06, decay=0.018, partials=block), 0.9)
    b.add(0, noise.burst(0.01, 0.003), 0.3)
    b.add(0.5, pluck(1175, 0.07, decay=0.022, partials=block), 0.8)
    b.add(0.5, noise.burst(0.01, 0.003), 0.25)
    return b.data


def times_up():
    """The timer ran out: a silly 'wah wah waaah' on the trombone."""
    b = Buffer(1.35)
    b.add(0, brassy(midi(n("G4")), 0.3), 0.8)
    b.add(0.32, brassy(midi(n("F#4")), 0.3), 0.8)
    b.add(0.64, brassy(midi(n("F4")), 0.7, vibrato=0.012, bend=-0.03), 0.85)
    return b.data


def coin_tick():
    """One coin counted: a tiny bright ding."""
    b = Buffer(0.12)
    b.add(0, pluck(midi(n("B6")), 0.12, decay=0.035, partials=((1, 1.0), (2.0, 0.3))), 0.8)
    b.add(0.02, pluck(midi(n("E7")), 0.1, decay=0.03, partials=((1, 1.0),)), 0.5)
    return b.data


def star_fill():
    """A star of the completion card fills: a bright chime, a fifth up."""
    b = Buffer(0.42)
    b.add(0, pluck(midi(n("E6")), 0.3, decay=0.1, partials=((1, 1.0), (2, 0.25), (3, 0.08))), 0.8)
    b.add(0.06, pluck(midi(n("B6")), 0.34, decay=0.12, partials=((1, 1.0), (2, 0.2))), 0.6)
    return b.data


def button():
    """A button pressed: a soft, short click."""
    noise = Noise(11)
    b = Buffer(0.07)
    b.add(0, pluck(1320, 0.07, decay=0.012, partials=((1, 1.0), (2, 0.2))), 0.7)
    b.add(0, noise.burst(0.008, 0.002), 0.2)
    return b.data


def purchase():
    """Something bought: the till's 'ka-ching'."""
    noise = Noise(23)
    b = Buffer(0.6)
    b.add(0, noise.burst(0.06, 0.015), 0.45)
    b.add(0.05, pluck(midi(n("E6")), 0.3, decay=0.09), 0.7)
    b.add(0.13, pluck(midi(n("B6")), 0.47, decay=0.16, partials=((1, 1.0), (2.01, 0.3), (3.02, 0.1))), 0.75)
    return b.data


def roulette_tick():
    """One flash of the upgrade shop's roulette: the shortest tick."""
    b = Buffer(0.05)
    b.add(0, pluck(2093, 0.05, decay=0.01, partials=((1, 1.0),)), 0.7)
    return b.data


def unlock():
    """An upgrade unlocked: a rising whoosh into a bright chord."""
    b = Buffer(0.85)
    b.add(0, glide(400, 1600, 0.26, partials=((1, 1.0),), curve=1.6), 0.35)
    for name in ["G5", "B5", "D6", "G6"]:
        b.add(0.24, pluck(midi(n(name)), 0.6, decay=0.22), 0.45)
    return b.data


def tap_reward():
    """A reward slot tapped open: a tap and a pop."""
    noise = Noise(31)
    b = Buffer(0.3)
    b.add(0, noise.burst(0.015, 0.004), 0.3)
    b.add(0.01, pluck(midi(n("D6")), 0.12, decay=0.04), 0.7)
    b.add(0.09, pluck(midi(n("A6")), 0.2, decay=0.06), 0.75)
    return b.data


def unlock_random():
    """A slot's reward revealed: a sparkle running up."""
    b = Buffer(0.72)
    for i, name in enumerate(["C6", "E6", "G6", "C7", "E7"]):
        b.add(0.055 * i, pluck(midi(n(name)), 0.4, decay=0.1, partials=((1, 1.0), (2, 0.2))), 0.55)
    b.add(0.28, pluck(midi(n("C6")), 0.44, decay=0.18), 0.4)
    return b.data


def key_arrival():
    """A key lands in its place: a metallic clink."""
    b = Buffer(0.36)
    bell = ((1, 1.0), (2.76, 0.45), (5.4, 0.2))
    b.add(0, pluck(1480, 0.36, decay=0.12, partials=bell), 0.7)
    b.add(0.06, pluck(1975, 0.3, decay=0.09, partials=bell), 0.4)
    return b.data


# ---- music -----------------------------------------------------------------------------


def music_start():
    """The start screen: an easy bounce at 125 beats a minute, four bars of C Am F G."""
    beat = 60 / 125
    bars = [("C", ["C4", "E4", "G4"]), ("A", ["A3", "C4", "E4"]), ("F", ["F3", "A3", "C4"]), ("G", ["G3", "B3", "D4"])]
    b = Buffer(16 * beat)
    noise = Noise(101)
    for bar, (root, chord) in enumerate(bars):
        start = bar * 4 * beat
        bass = n(root + "2")
        for k, step in enumerate([0, 2]):  # oom on one and three
            b.add_wrapped(start + step * beat, pluck(midi(bass + (7 if k else 0)), 0.45, decay=0.2, partials=((1, 1.0), (2, 0.3), (3, 0.05))), 0.9)
        for step in [1, 3]:  # pah on two and four
            for name in chord:
                b.add_wrapped(start + step * beat, pluck(midi(n(name)), 0.3, decay=0.1), 0.28)
        for k in range(8):  # a soft shaker on the off-beats
            if k % 2:
                b.add_wrapped(start + k * beat / 2, noise.burst(0.05, 0.012), 0.08)
    melody = [
        ("E5", 0, 1), ("G5", 1, 0.5), ("A5", 1.5, 0.5), ("G5", 2, 1), ("E5", 3, 1),
        ("C5", 4, 1), ("E5", 5, 0.5), ("D5", 5.5, 0.5), ("C5", 6, 1), ("A4", 7, 1),
        ("A4", 8, 0.5), ("C5", 8.5, 0.5), ("F5", 9, 1), ("E5", 10, 0.5), ("D5", 10.5, 0.5), ("C5", 11, 1),
        ("D5", 12, 1), ("G5", 13, 0.5), ("F5", 13.5, 0.5), ("E5", 14, 1), ("D5", 15, 1),
    ]
    for name, at, length in melody:
        b.add_wrapped(at * beat, pluck(midi(n(name)), length * beat + 0.15, decay=0.22), 0.55)
    return b.data


def music_level():
    """The level screens: a quicker drive at 160 beats a minute, four bars of C F G C."""
    beat = 60 / 160
    roots = ["C", "F", "G", "C"]
    chords = [["E4", "G4", "C5"], ["F4", "A4", "C5"], ["D4", "G4", "B4"], ["E4", "G4", "C5"]]
    b = Buffer(16 * beat)
    noise = Noise(202)
    for bar in range(4):
        start = bar * 4 * beat
        root = n(roots[bar] + "2")
        for k in range(8):  # eighth-note bass, root and octave
            b.add_wrapped(start + k * beat / 2, pluck(midi(root + (12 if k % 2 else 0)), beat / 2, decay=0.09, partials=((1, 1.0), (2, 0.4), (3, 0.1))), 0.75)
        for step in [0, 2]:
            b.add_wrapped(start + step * beat, kick(), 0.8)
        for step in [1, 3]:
            b.add_wrapped(start + step * beat, noise.burst(0.14, 0.04, bright=False), 0.35)
            for name in chords[bar]:
                b.add_wrapped(start + step * beat + beat / 2, pluck(midi(n(name)), 0.18, decay=0.05), 0.2)
        for k in range(8):
            b.add_wrapped(start + k * beat / 2 + beat / 4, noise.burst(0.03, 0.006), 0.1)
    melody = [
        ("E5", 0, 0.5), ("G5", 0.5, 0.5), ("C6", 1, 0.5), ("G5", 1.5, 0.5), ("E5", 2, 0.5), ("G5", 2.5, 0.5), ("A5", 3, 1),
        ("A5", 4, 0.5), ("F5", 4.5, 0.5), ("C5", 5, 0.5), ("F5", 5.5, 0.5), ("A5", 6, 0.5), ("C6", 6.5, 0.5), ("A5", 7, 1),
        ("B5", 8, 0.5), ("G5", 8.5, 0.5), ("D5", 9, 0.5), ("G5", 9.5, 0.5), ("B5", 10, 0.5), ("D6", 10.5, 0.5), ("B5", 11, 1),
        ("C6", 12, 0.5), ("G5", 12.5, 0.5), ("E5", 13, 0.5), ("G5", 13.5, 0.5), ("C6", 14, 1), ("D5", 15.5, 0.5),
    ]
    for name, at, length in melody:
        b.add_wrapped(at * beat, pluck(midi(n(name)), length * beat + 0.08, decay=0.12), 0.5)
    return b.data


SOUNDS = {
    # name the game asks for: (maker, peak)
    "ingredientPlaced": (ingredient_placed, EFFECT_PEAK),
    "sidePlaced": (side_placed, EFFECT_PEAK),
    "mistake": (mistake, EFFECT_PEAK * 0.6),
    "orderComplete": (order_complete, EFFECT_PEAK),
    "timeLow": (time_low, EFFECT_PEAK * 0.8),
    "timesUp": (times_up, EFFECT_PEAK * 0.7),
    "coinTick": (coin_tick, EFFECT_PEAK * 0.7),
    "starFill": (star_fill, EFFECT_PEAK * 0.7),
    "button": (button, EFFECT_PEAK * 0.6),
    "purchase": (purchase, EFFECT_PEAK),
    "rouletteTick": (roulette_tick, EFFECT_PEAK * 0.6),
    "unlock": (unlock, EFFECT_PEAK),
    "tapReward": (tap_reward, EFFECT_PEAK * 0.85),
    "unlockRandom": (unlock_random, EFFECT_PEAK * 0.85),
    "keyArrival": (key_arrival, EFFECT_PEAK * 0.8),
    "musicStart": (music_start, MUSIC_PEAK),
    "musicLevel": (music_level, MUSIC_PEAK),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "sounds"))
    parser.add_argument("--check", action="store_true", help="compare with the files there, write nothing")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    total = 0
    differ = []
    for name, (make, peak) in SOUNDS.items():
        data = wav_bytes(normalised(make(), peak))
        total += len(data)
        path = os.path.join(args.out, name + ".wav")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        differ.append(path)
            except OSError:
                differ.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
        print(f"{name + '.wav':22} {len(data) / 1024:7.1f} KiB {len(data) / 2 / RATE:5.2f} s")
    print(f"{'all':22} {total / 1024:7.1f} KiB")
    if total >= LIMIT_BYTES:
        print(f"make-sounds: {total} bytes in all, over the {LIMIT_BYTES} bytes allowed", file=sys.stderr)
        return 1
    if differ:
        print("make-sounds: differs from what this script makes: " + ", ".join(differ), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
