"""Speakers on their own mono tracks, each with an instance in "Send CH n", and one instance in
"Ext. Mixer" on a track of its own, inside Ardour 7 headless. Shared by the VST3 and VST2 tests:
each format says only how the host passes a parameter value. Checks the exported audio: the
automatic mix happened as the mix mode set through the host asks."""
import math

from ardour_session import Plugin, Track, run_session

RATE = 48000
SECONDS = 2.4
NAME = "Varnolt"
PLUGIN_MODE_EXT_MIXER, PLUGIN_MODE_SEND_CH1 = 1, 2
MIX_MODE = {"Off": 0, "Auto": 1, "Auto Bal.": 2, "Prio": 3}
GATE_DB = -40.0

# How many values each enumerated parameter has, and the range of each real one, so a format
# that passes values normalised can convert them.
ENUM_COUNTS = {"Plugin Mode": 34, "Channel Count": 32, "Mix Mode": 4, "Propagate sender gain Off/On": 2,
               "PreDelay": 3}
RANGES = {"NoiseGate": (-90.0, 0.0)}


def burst(freq, amp, spans):
    """A tone with a slow syllable-like swell, on during the given spans (seconds)."""
    out = []
    for i in range(int(SECONDS * RATE)):
        t = i / RATE
        on = any(a <= t < b for a, b in spans)
        out.append(amp * math.sin(2 * math.pi * freq * t) * (0.8 + 0.2 * math.sin(2 * math.pi * 4 * t)) if on else 0.0)
    return out


# a speaks twice, loud; b speaks once, quieter, over a's second turn; c murmurs below the gate throughout.
SPEAKERS = {
    "a": burst(500, 0.3, [(0.2, 0.95), (1.5, 2.3)]),
    "b": burst(1000, 0.1, [(1.5, 2.3)]),
    "c": burst(2000, 0.003, [(0.0, SECONDS)]),
}
ALONE = (0.7, 0.95)     # a alone (after its attack), c below the gate
GAP = (1.3, 1.5)        # nobody above the gate
TOGETHER = (1.9, 2.3)   # a and b at once


def window(x, span):
    return x[int(span[0] * RATE):int(span[1] * RATE)]


def fit2(y, r1, r2):
    """Least-squares gains (g1, g2) with y ~ g1 r1 + g2 r2."""
    a11 = sum(v * v for v in r1)
    a22 = sum(v * v for v in r2)
    a12 = sum(u * v for u, v in zip(r1, r2))
    b1 = sum(u * v for u, v in zip(y, r1))
    b2 = sum(u * v for u, v in zip(y, r2))
    det = a11 * a22 - a12 * a12
    return (b1 * a22 - b2 * a12) / det, (a11 * b2 - a12 * b1) / det


def fit1(y, r):
    return sum(u * v for u, v in zip(y, r)) / sum(v * v for v in r)


def energy(x):
    return sum(v * v for v in x)


def normalised(name, plain):
    """The 0..1 value a VST2 host passes for a plain value."""
    if name in ENUM_COUNTS:
        return plain / (ENUM_COUNTS[name] - 1)
    lo, hi = RANGES[name]
    return (plain - lo) / (hi - lo)


class SenderMixerScenario:
    """Mixed into a unittest.TestCase that sets `kind` (Ardour's plug-in kind), `path` (the built
    deliverable) and `host_value(name, plain)` (the value the host passes for a plain value); it may
    set `host_name(name)` (the name the host shows)."""
    kind = path = None

    def plugin(self, params):
        return Plugin(self.kind, NAME, {self.host_name(n): self.host_value(n, v) for n, v in params.items()})

    def host_name(self, name):
        """The parameter's name as the host shows it."""
        return name

    def mix(self, mode):
        names = list(SPEAKERS)
        mixer = self.plugin({"Plugin Mode": PLUGIN_MODE_EXT_MIXER, "Channel Count": len(names) - 1,
                             "Mix Mode": MIX_MODE[mode], "NoiseGate": GATE_DB,
                             "Propagate sender gain Off/On": 1})
        tracks = [Track("mixer", [0.0] * int(SECONDS * RATE), [mixer], after=names)]
        tracks += [Track(n, SPEAKERS[n], [self.plugin({"Plugin Mode": PLUGIN_MODE_SEND_CH1 + k})])
                   for k, n in enumerate(names)]
        return run_session(tracks, [(self.kind, self.path)], process_threads=1)

    def check_common(self, out):
        a, b, c = SPEAKERS["a"], SPEAKERS["b"], SPEAKERS["c"]
        mix = out["mixer"]
        # A speaking channel passes; the one below the gate takes no part.
        ga, gc = fit2(window(mix, ALONE), window(a, ALONE), window(c, ALONE))
        self.assertGreater(ga, 0.8)
        self.assertLess(abs(gc), 0.05)
        self.assertLess(energy(window(mix, GAP)), 1e-3 * energy(window(c, GAP)))
        # Each sender carries its own audio times the gain the mixer handed back to it.
        sa = fit1(window(out["a"], ALONE), window(a, ALONE))
        self.assertAlmostEqual(sa, ga, delta=0.05)
        self.assertLess(energy(window(out["c"], ALONE)), 1e-3 * energy(window(c, ALONE)))
        return fit2(window(mix, TOGETHER), window(a, TOGETHER), window(b, TOGETHER))

    def sender_b_gain(self, out):
        return fit1(window(out["b"], TOGETHER), window(SPEAKERS["b"], TOGETHER))

    def test_gate_only_mode_passes_every_speaker(self):
        out = self.mix("Off")
        ga, gb = self.check_common(out)
        self.assertAlmostEqual(ga, 1.0, delta=0.05)
        self.assertAlmostEqual(gb, 1.0, delta=0.05)
        self.assertAlmostEqual(self.sender_b_gain(out), gb, delta=0.05)

    def test_auto_mode_shares_the_gain_by_level(self):
        out = self.mix("Auto")
        ga, gb = self.check_common(out)
        self.assertAlmostEqual(ga, 1.0, delta=0.05)  # above the mean share: capped at 1
        self.assertTrue(0.2 < gb < 0.8, gb)
        self.assertAlmostEqual(self.sender_b_gain(out), gb, delta=0.05)

    def test_prio_mode_lets_only_the_loudest_speak(self):
        out = self.mix("Prio")
        ga, gb = self.check_common(out)
        self.assertAlmostEqual(ga, 1.0, delta=0.05)
        self.assertLess(abs(gb), 0.05)
        self.assertLess(abs(self.sender_b_gain(out)), 0.05)
