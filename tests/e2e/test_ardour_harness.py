"""Proves the Ardour harness with plug-ins Ardour ships and with the exchange probe built here."""
import os
import tempfile
import unittest

import numpy as np

from ardour_session import ArdourError, Plugin, Track, ardour_available, export_offset, run_session, sync_signal
from checks import db, fit_gain, noise

RATE = 48000
SECONDS = 2.0
# Gain changes and the region's fade-in settle within the first few hundred milliseconds.
SETTLED = int(0.3 * RATE)
PROBE_BUNDLE = os.environ.get("E2E_PROBE_BUNDLE", "")
PROBE_URI = "urn:varnolt-e2e:exchange-probe"


@unittest.skipUnless(ardour_available(), "Ardour 7 session tools not installed")
class ArdourHarnessTest(unittest.TestCase):
    def test_each_track_comes_back_with_its_plugins_gain(self):
        # (track, plug-ins, expected gain in dB); every track gets its own noise, so a routing
        # mix-up between tracks or master channels shows as a wrong gain and a large residual.
        cases = [
            ("dry", [], 0.0),
            ("lua_by_name", [Plugin("lua", "ACE Amplifier", {"Gain": 6.0})], 6.0),
            ("lua_by_index", [Plugin("lua", "ACE Amplifier", {0: -6.0})], -6.0),
            ("lv2_by_name", [Plugin("lv2", "urn:ardour:a-delay", {"Dry/Wet": 0.0, "Output Gain": -12.0})], -12.0),
            ("chain", [Plugin("lua", "ACE Amplifier", {"Gain": -10.0}),
                       Plugin("lua", "ACE Amplifier", {"Gain": 4.0})], -6.0),
        ]
        inputs = {name: noise(SECONDS, seed) for seed, (name, _, _) in enumerate(cases)}
        out = run_session([Track(name, inputs[name], plugins) for name, plugins, _ in cases])
        for name, _, expected in cases:
            with self.subTest(track=name):
                self.assertEqual(len(out[name]), len(inputs[name]))
                g, residual = fit_gain(out[name], inputs[name], SETTLED)
                self.assertAlmostEqual(db(g), expected, delta=0.01)
                self.assertLess(residual, 1e-4)

    def test_bad_plugin_specs_fail_instead_of_passing_audio_through(self):
        cases = [
            (Plugin("lv2", "urn:varnolt-e2e:no-such-plugin"), "plug-in not found"),
            (Plugin("lua", "ACE Amplifier", {"Volume": 1.0}), "no parameter 'Volume'"),
            (Plugin("lua", "ACE Amplifier", {"Gain": 40.0}), "cannot set parameter Gain"),  # range is +-20 dB
        ]
        for plugin, message in cases:
            # A failed run keeps its folder for diagnosis; these failures are expected.
            with self.subTest(message=message), tempfile.TemporaryDirectory() as work:
                with self.assertRaisesRegex(ArdourError, message):
                    run_session([Track("t", noise(0.5, 1), [plugin])], workdir=work)

    @unittest.skipUnless(os.path.isdir(PROBE_BUNDLE), "exchange probe not built (needs lv2-dev)")
    def test_mixer_ordered_after_senders_hears_their_current_block(self):
        # Listed first, the mixer is created last because of `after`; on one process thread it then
        # runs after the senders in every cycle and outputs the sum of their inputs of that block.
        senders = [noise(SECONDS, 10 + k) for k in range(3)]
        tracks = [Track("mixer", noise(SECONDS, 9, level=0.0),
                        [Plugin("lv2", PROBE_URI, {"Role": 1})], after=["s0", "s1", "s2"])]
        tracks += [Track(f"s{k}", sig, [Plugin("lv2", PROBE_URI, {"Role": 0, "Slot": k})])
                   for k, sig in enumerate(senders)]
        out = run_session(tracks, [("lv2", PROBE_BUNDLE)], process_threads=1)
        expected = [a + b + c for a, b, c in zip(*senders)]
        worst = max(abs(o - e) for o, e in zip(out["mixer"][SETTLED:], expected[SETTLED:]))
        self.assertLess(worst, 1e-6)
        for k, sig in enumerate(senders):
            g, _ = fit_gain(out[f"s{k}"], sig, SETTLED)
            self.assertAlmostEqual(g, 1.0, delta=1e-5)

    def test_ordering_on_several_threads_is_refused(self):
        tracks = [Track("a", noise(0.5, 1)), Track("b", noise(0.5, 2), after=["a"])]
        with self.assertRaisesRegex(ArdourError, "process_threads=1"):
            run_session(tracks, process_threads=0)


class ExportOffsetTest(unittest.TestCase):
    def test_a_shifted_export_is_told_apart_from_an_aligned_one(self):
        # An export that starts d samples into the session leads its input by d samples.
        ref = sync_signal(RATE)
        for d in (0, 16, -16, 1000):
            with self.subTest(shift=d):
                out = np.roll(ref, -d)
                out[:SETTLED // 2] *= np.linspace(0.0, 1.0, SETTLED // 2)  # the start ramp is not looked at
                self.assertEqual(export_offset(out, ref, SETTLED), d)
        self.assertIsNone(export_offset(np.zeros(RATE), ref, SETTLED))
        self.assertIsNone(export_offset(sync_signal(2 * RATE)[RATE:], ref, SETTLED))


if __name__ == "__main__":
    unittest.main()
