"""Comparisons of exported audio with what went in (plain Python, float sequences)."""
import math
import random
from array import array


def noise(seconds, seed, level=0.1, rate=48000):
    """Deterministic white noise, so every track is told apart from the others."""
    rng = random.Random(seed)
    return array("f", (level * rng.uniform(-1.0, 1.0) for _ in range(int(seconds * rate))))


def fit_gain(out, ref, start):
    """Least-squares gain g with out ~ g * ref from sample start on, and the worst residual."""
    num = sum(o * r for o, r in zip(out[start:], ref[start:]))
    den = sum(r * r for r in ref[start:])
    g = num / den if den else 0.0
    residual = max((abs(o - g * r) for o, r in zip(out[start:], ref[start:])), default=0.0)
    return g, residual


def db(g):
    return 20.0 * math.log10(abs(g)) if g else -math.inf
