#!/usr/bin/env python3
"""Synthesises every sound of the game into content/sounds/ (OGG, via sox).

Ten short effects and a looping background tune, made from sine, pluck and
noise voices with simple envelopes. Deterministic: the same script always
writes the same sounds. Run it again after changing it and commit the result.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def note(name):
    """Frequency of a note such as 'C4', 'F#5', 'Bb3'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + (octave - 4) * 12) / 12)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def env(i, n, attack=0.005, release=0.05):
    t = i / RATE
    total = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, seconds, volume=0.5, decay=6.0, harmonics=(1.0, 0.3, 0.1), sweep_to=None):
    n = int(seconds * RATE)
    out = []
    phase = [0.0] * len(harmonics)
    for i in range(n):
        f = freq if sweep_to is None else freq * (sweep_to / freq) ** (i / n)
        s = 0.0
        for h, amp in enumerate(harmonics):
            phase[h] += 2 * math.pi * f * (h + 1) / RATE
            s += amp * math.sin(phase[h])
        out.append(volume * s * math.exp(-decay * i / RATE) * env(i, n))
    return out


def pluck(freq, seconds, volume=0.5, brightness=0.5, seed=1):
    """Karplus-Strong string."""
    rnd = random.Random(seed)
    period = max(2, int(RATE / freq))
    buf = [rnd.uniform(-1, 1) for _ in range(period)]
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        v = buf[i % period]
        nxt = buf[(i + 1) % period]
        buf[i % period] = (brightness * v + (1 - brightness) * nxt) * 0.996
        out.append(volume * v * env(i, n, 0.001, 0.03))
    return out


def noise(seconds, volume=0.3, decay=20.0, seed=2, lowpass=0.3):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out, last = [], 0.0
    for i in range(n):
        last = last + lowpass * (rnd.uniform(-1, 1) - last)
        out.append(volume * last * math.exp(-decay * i / RATE) * env(i, n, 0.001, 0.01))
    return out


def mix(*tracks, offsets=None):
    offsets = offsets or [0.0] * len(tracks)
    lead = max(0.0, -min(offsets))  # a track may start before the mix does
    length = max(int((o + lead) * RATE) + len(t) for t, o in zip(tracks, offsets))
    out = [0.0] * length
    for t, o in zip(tracks, offsets):
        start = int((o + lead) * RATE)
        for i, v in enumerate(t):
            out[start + i] += v
    return out


def seq(parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def highpass(samples, cutoff=20.0):
    """Removes any DC offset (plucked strings start from an uneven burst of noise)."""
    rc = 1 / (2 * math.pi * cutoff)
    a = rc / (rc + 1 / RATE)
    out, last_in, last_out = [], 0.0, 0.0
    for x in samples:
        last_out = a * (last_out + x - last_in)
        last_in = x
        out.append(last_out)
    return out


# Effects stay at or under half of full scale and the music under a third, so
# that even the limiter after the game's mix has little to do.
EFFECT_PEAK = 0.5
MUSIC_PEAK = 0.32


def save(name, samples, peak=EFFECT_PEAK, dc_filter=True):
    if dc_filter:
        samples = highpass(samples)
    top = max(1e-9, max(abs(s) for s in samples))
    gain = min(peak, EFFECT_PEAK if name != "music" else MUSIC_PEAK) / top
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))
        target = os.path.join(OUT, name + ".ogg")
        subprocess.run(["sox", wav, "-C", "4", target], check=True)
    print(f"{name}: {len(samples) / RATE:.2f} s", file=sys.stderr)


def effects():
    save("click", tone(1500, 0.045, 0.6, decay=60, harmonics=(1.0, 0.2)), peak=0.5)
    save("jump", tone(420, 0.11, 0.6, decay=18, sweep_to=780, harmonics=(1.0, 0.25)), peak=0.55)
    save("dice", seq([mix(noise(0.05, 0.6, 50, seed=s, lowpass=0.6), tone(900 + 140 * s, 0.04, 0.2, decay=80))
                      + silence(0.02 + 0.01 * (s % 3)) for s in range(8)]), peak=0.7)
    save("actived", mix(tone(300, 0.22, 0.5, decay=6, sweep_to=900), pluck(note("G5"), 0.35, 0.5, seed=3),
                        offsets=[0, 0.14]), peak=0.7)
    save("safe", mix(tone(note("E6"), 0.5, 0.4, decay=7), tone(note("B6"), 0.45, 0.35, decay=7),
                     offsets=[0, 0.09]), peak=0.6)
    save("kill", mix(tone(900, 0.4, 0.5, decay=5, sweep_to=110, harmonics=(1.0, 0.5, 0.3, 0.2)),
                     noise(0.3, 0.5, 10, seed=5, lowpass=0.2)), peak=0.8)
    save("success", mix(pluck(note("C6"), 0.45, 0.5, 0.6, seed=7), pluck(note("G6"), 0.6, 0.5, 0.6, seed=8),
                        tone(note("C7"), 0.5, 0.15, decay=6), offsets=[0, 0.1, 0.1]), peak=0.7)
    intro = [pluck(note(n), 0.5, 0.5, 0.55, seed=i) for i, n in enumerate(["C5", "E5", "G5", "C6"])]
    save("intro", mix(*intro, tone(note("C4"), 0.9, 0.25, decay=3), offsets=[0, 0.12, 0.24, 0.36, 0.36]), peak=0.75)
    fanfare = [pluck(note(n), 0.7, 0.5, 0.6, seed=10 + i) for i, n in enumerate(["G4", "C5", "E5", "G5", "E5", "G5", "C6"])]
    save("win", mix(*fanfare, tone(note("C4"), 1.4, 0.3, decay=2), tone(note("G4"), 1.2, 0.2, decay=2),
                    offsets=[0, 0.12, 0.24, 0.36, 0.6, 0.72, 0.84, 0.84, 0.84]), peak=0.8)
    lose = [tone(note(n), 0.55, 0.45, decay=3, harmonics=(1.0, 0.4, 0.2)) for n in ["G4", "Eb4", "C4"]]
    save("gameover", mix(*lose, tone(note("C3"), 1.2, 0.3, decay=2), offsets=[0, 0.35, 0.7, 0.7]), peak=0.75)


def music():
    """A gentle 16-bar loop at 100 bpm: plucked arpeggios over a soft bass."""
    beat = 60 / 100
    chords = [("C4", "E4", "G4", "C3"), ("A3", "C4", "E4", "A2"), ("F3", "A3", "C4", "F2"), ("G3", "B3", "D4", "G2")]
    tracks, offsets = [], []
    t = 0.0
    for bar in range(16):
        a, b, c, bass = chords[bar % 4]
        # The bass rings into the next bar and a soft pad holds the chord, so
        # that no bar line (the loop's seam among them) drops to silence.
        tracks.append(tone(note(bass), beat * 4 + 0.4, 0.35, decay=0.25, harmonics=(1.0, 0.2)))
        offsets.append(t)
        for n in (a, b, c):
            pad = tone(note(n), beat * 4 + 0.5, 0.08, decay=0.0, harmonics=(1.0, 0.15))
            fade = int(0.5 * RATE)
            for i in range(fade):
                pad[i] *= i / fade
                pad[-1 - i] *= i / fade
            tracks.append(pad)
            offsets.append(t - 0.25)
        pattern = [a, b, c, b, a, c, b, c]
        for k, n in enumerate(pattern):
            up = note(n) * (2 if bar % 8 >= 4 and k % 4 == 3 else 1)
            tracks.append(pluck(up * 2, beat * 0.9, 0.28, 0.5, seed=bar * 8 + k))
            offsets.append(t + k * beat / 2)
        t += beat * 4
    total = int(t * RATE)
    lead = int(0.25 * RATE)  # the first pad starts this much before the loop
    full = mix(*tracks, offsets=offsets)
    # What rings on past the end belongs at the start of the next time round,
    # and what starts before the loop at its end: folded, the loop is seamless.
    out = [0.0] * total
    for i, v in enumerate(full):
        out[(i - lead) % total] += v
    # The filter settles over the first moments: run it over the loop twice so
    # that the copy kept starts where the loop ends.
    filtered = highpass(out + out)[total:]
    save("music", filtered, peak=MUSIC_PEAK, dc_filter=False)


def decoded(name):
    """The samples of a written sound, as the game will read them (-1..1)."""
    raw = subprocess.run(["sox", os.path.join(OUT, name + ".ogg"), "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-"],
                         check=True, capture_output=True).stdout
    return [v / 32768 for v in struct.unpack(f"<{len(raw) // 2}h", raw)]


def rms(samples):
    return math.sqrt(sum(v * v for v in samples) / max(1, len(samples)))


def check():
    """Every written sound: no clipping, no DC offset; the music loops without a jump."""
    problems = []
    for f in sorted(os.listdir(OUT)):
        if not f.endswith(".ogg"):
            continue
        name = f[:-4]
        s = decoded(name)
        peak = max(abs(v) for v in s)
        dc = sum(s) / len(s)
        if peak >= 0.99:
            problems.append(f"{name}: clips (peak {peak:.3f})")
        if abs(dc) > 0.002:
            problems.append(f"{name}: DC offset {dc:+.4f}")
        if name == "music":
            # The seam must sound like the same bar line in the middle of the
            # loop (bar 9 starts the same chords as bar 1): as loud before it
            # and after it, with no step between the last and the first sample.
            edge, mid = int(0.05 * RATE), len(s) // 2

            def db(a, b):
                return 20 * math.log10(max(a, 1e-6) / max(b, 1e-6))

            before, after = db(rms(s[-edge:]), rms(s[mid - edge:mid])), db(rms(s[:edge]), rms(s[mid:mid + edge]))
            # And no bar line is a drop: the end of the loop is within 6 dB of its start.
            across = db(rms(s[-2 * edge:]), rms(s[:2 * edge]))
            step = abs(s[-1] - s[0])
            if abs(before) > 3 or abs(after) > 3 or abs(across) > 6 or step > 0.05:
                problems.append(f"music: the loop jumps ({before:+.1f} dB before the seam, {after:+.1f} dB after it, "
                                f"{across:+.1f} dB from its end to its start, a step of {step:.3f})")
            print(f"music: seam against the middle bar line {before:+.1f} / {after:+.1f} dB, end to start "
                  f"{across:+.1f} dB, step {step:.4f}", file=sys.stderr)
        print(f"{name}: peak {20 * math.log10(peak):.1f} dBFS, DC {dc:+.5f}", file=sys.stderr)
    for p in problems:
        print("make_sounds: " + p, file=sys.stderr)
    return not problems


if __name__ == "__main__":
    if "--check" not in sys.argv:
        effects()
        if "--effects-only" not in sys.argv:
            music()
    sys.exit(0 if check() else 1)
