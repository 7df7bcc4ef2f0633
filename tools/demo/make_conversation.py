#!/usr/bin/env python3
"""Generates a four-speaker conversation as a 4-channel 48 kHz WAV, one microphone per channel.

Each speaker is an espeak-ng voice of its own (voice, pitch, speed). They take turns with small gaps
and overlaps, and now and then one speaks over another. Every microphone also hears the other
speakers about 20 dB down and a few milliseconds late, plus low room noise of its own. The same
seed gives the same file, sample for sample. A JSON description (timeline of who speaks when,
crosstalk) and the timeline as CSV ("speaker,start_s,end_s", speaker from 1) are written beside it.

    tools/demo/make_conversation.py conversation.wav [--seed 7] [--bits 32|24]

Needs espeak-ng, sox, python3-numpy and python3-soundfile (scripts/install-deps.sh demo).
"""
import argparse
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import soundfile

RATE = 48000

# espeak-ng voice, pitch (0-99), words per minute, microphone gain
SPEAKERS = [
    {"voice": "en-us+m3", "pitch": 35, "speed": 155, "gain": 0.9},
    {"voice": "en-gb+f3", "pitch": 65, "speed": 165, "gain": 1.0},
    {"voice": "en-us+m7", "pitch": 50, "speed": 172, "gain": 0.8},
    {"voice": "en-gb-x-rp+f4", "pitch": 78, "speed": 150, "gain": 0.95},
]

# (speaker, text, kind): a "turn" follows the previous turn; an "aside" is said over the
# previous turn, which carries on.
SCRIPT = [
    (0, "Good morning everyone. Shall we start with the schedule for the launch?", "turn"),
    (1, "Yes. I think the main risk is the recording studio.", "turn"),
    (2, "They confirmed Tuesday and Wednesday, but only in the afternoon.", "turn"),
    (0, "Right.", "aside"),
    (3, "That works for me. I can bring the second microphone and the stands.", "turn"),
    (0, "Great. What about the interviews?", "turn"),
    (1, "Two are done, and one is still waiting for an answer.", "turn"),
    (2, "I will call them again this afternoon.", "turn"),
    (1, "Mm hm.", "aside"),
    (3, "Let us keep ten minutes at the end for questions from the team.", "turn"),
    (0, "Agreed. Thank you all, see you on Tuesday.", "turn"),
]

CROSSTALK_DB = -20.0      # level of another speaker in a microphone
CROSSTALK_SPREAD_DB = 1.5  # +/- per microphone pair
DELAY_MS = (1.5, 6.0)     # sound travel between a speaker and another's microphone
NOISE_DBFS = -62.0        # RMS of each microphone's room noise
PEAK = 0.5                # peak of each utterance before the microphone gain (-6 dBFS)


def speak(tmp, index, speaker, text):
    """Renders one utterance with espeak-ng and brings it to 48 kHz float with sox."""
    raw = os.path.join(tmp, f"u{index}.wav")
    res = os.path.join(tmp, f"u{index}_48k.wav")
    subprocess.run(["espeak-ng", "-v", speaker["voice"], "-p", str(speaker["pitch"]),
                    "-s", str(speaker["speed"]), "-w", raw, text], check=True)
    subprocess.run(["sox", "-D", raw, "-b", "32", "-e", "floating-point", res, "rate", "-v", str(RATE)],
                   check=True)
    samples, _ = soundfile.read(res, dtype="float32", always_2d=True)
    samples = trim(samples[:, 0])
    peak = float(np.max(np.abs(samples))) if len(samples) else 1.0
    return (samples * np.float32(PEAK / (peak or 1.0))).astype(np.float32)


def trim(samples, threshold=1e-3):
    """Drops espeak's leading and trailing silence, so the timeline says when speech starts."""
    idx = np.flatnonzero(np.abs(samples) > threshold)
    return samples[idx[0]:idx[-1] + 1] if len(idx) else samples[:0]


def place(utterances, rng):
    """Start time (samples) of each utterance: turns follow with gaps or overlaps, asides overlap."""
    starts = []
    prev_start = prev_end = int(0.4 * RATE)
    for (speaker, _, kind), u in zip(SCRIPT, utterances):
        if kind == "aside":
            start = prev_start + int(rng.uniform(0.45, 0.7) * (prev_end - prev_start))
        else:
            # -0.35 s .. +0.45 s: some turns cut in before the last one ends
            start = max(0, prev_end + int(rng.uniform(-0.35, 0.45) * RATE))
        starts.append(start)
        if kind == "turn":
            prev_start, prev_end = start, start + len(u)
        else:
            prev_end = max(prev_end, start + len(u))
    return starts


def room_noise(frames, rng):
    """Low-passed white noise (one pole at about 1 kHz), scaled to NOISE_DBFS RMS."""
    a = math.exp(-2.0 * math.pi * 1000.0 / RATE)
    y = 0.0
    out = np.zeros(frames)
    for i in range(frames):
        y = a * y + (1.0 - a) * rng.uniform(-1.0, 1.0)
        out[i] = y
    rms = math.sqrt(float(np.mean(out * out))) or 1.0
    return (out * (10.0 ** (NOISE_DBFS / 20.0) / rms)).astype(np.float32)


def add_into(dest, src, offset, gain):
    end = min(len(dest), offset + len(src))
    if end > offset:
        dest[offset:end] += np.float32(gain) * src[:end - offset]


def build(seed):
    rng = random.Random(seed)
    tmp = tempfile.mkdtemp(prefix="conversation-")
    try:
        utterances = [speak(tmp, i, SPEAKERS[s], text) for i, (s, text, _) in enumerate(SCRIPT)]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    starts = place(utterances, rng)
    frames = max(s + len(u) for s, u in zip(starts, utterances)) + int(0.6 * RATE)
    n = len(SPEAKERS)

    # Each speaker's dry voice on the shared timeline.
    voices = [np.zeros(frames, dtype=np.float32) for _ in range(n)]
    for (speaker, _, _), start, u in zip(SCRIPT, starts, utterances):
        add_into(voices[speaker], u, start, 1.0)

    crosstalk = {}
    mics = []
    for k in range(n):
        mic = room_noise(frames, rng)
        add_into(mic, voices[k], 0, SPEAKERS[k]["gain"])
        for j in range(n):
            if j == k:
                continue
            db = CROSSTALK_DB + rng.uniform(-CROSSTALK_SPREAD_DB, CROSSTALK_SPREAD_DB)
            delay = int(rng.uniform(*DELAY_MS) * RATE / 1000.0)
            crosstalk[f"{j}->{k}"] = {"db": round(db, 2), "delay_samples": delay}
            add_into(mic, voices[j], delay, SPEAKERS[j]["gain"] * 10.0 ** (db / 20.0))
        mics.append(mic)

    timeline = [{"speaker": s, "text": text, "kind": kind, "start": round(st / RATE, 4),
                 "end": round((st + len(u)) / RATE, 4)}
                for (s, text, kind), st, u in zip(SCRIPT, starts, utterances)]
    info = {"rate": RATE, "seed": seed, "frames": frames, "speakers": SPEAKERS,
            "crosstalk": crosstalk, "noise_dbfs": NOISE_DBFS, "timeline": timeline}
    return mics, info


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("output", help="4-channel WAV to write")
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--bits", type=int, choices=(32, 24), default=32, help="32: float, 24: PCM")
    args = ap.parse_args()
    for tool in ("espeak-ng", "sox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} not found: run scripts/install-deps.sh demo")
    mics, info = build(args.seed)
    peak = max(float(np.max(np.abs(m))) for m in mics)
    if peak >= 1.0:
        sys.exit(f"mix clips (peak {peak:.3f})")
    soundfile.write(args.output, np.stack(mics, axis=1), RATE, subtype="FLOAT" if args.bits == 32 else "PCM_24")
    base = os.path.splitext(args.output)[0]
    with open(base + ".json", "w") as f:
        json.dump(info, f, indent=1)
    with open(base + ".timeline.csv", "w") as f:
        f.write("speaker,start_s,end_s\n")
        for t in info["timeline"]:
            f.write(f"{t['speaker'] + 1},{t['start']},{t['end']}\n")
    print(f"{os.path.abspath(args.output)}: {len(mics)} ch, {info['frames'] / RATE:.2f} s, "
          f"peak {20 * math.log10(peak):.1f} dBFS")


if __name__ == "__main__":
    main()
