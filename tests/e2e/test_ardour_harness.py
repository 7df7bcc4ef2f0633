"""Proves the Ardour harness with plug-ins Ardour ships and with the exchange probe built here."""
import os
import unittest

from ardour_session import ArdourError, Plugin, Track, ardour_available, run_session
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

    def test_missing_plugin_fails_instead_of_passing_audio_through(self):
        with self.assertRaisesRegex(ArdourError, "plug-in not found"):
            run_session([Track("t", noise(0.5, 1), [Plugin("lv2", "urn:varnolt-e2e:no-such-plugin")])])

    def test_unknown_parameter_name_is_an_error(self):
        with self.assertRaisesRegex(ArdourError, "no parameter 'Volume'"):
            run_session([Track("t", noise(0.5, 1), [Plugin("lua", "ACE Amplifier", {"Volume": 1.0})])])

    @unittest.skipUnless(os.path.isdir(PROBE_BUNDLE), "exchange probe not built (needs lv2-dev)")
    def test_ordered_mixer_hears_the_senders_current_block_on_every_thread(self):
        # The mixer track is created first and Ardour runs on every core: only the ordering sends
        # make it process after the senders, so its output is the senders' inputs of the same block.
        senders = [noise(SECONDS, 10 + k) for k in range(3)]
        tracks = [Track("mixer", noise(SECONDS, 9, level=0.0),
                        [Plugin("lv2", PROBE_URI, {"Role": 1})], after=["s0", "s1", "s2"])]
        tracks += [Track(f"s{k}", sig, [Plugin("lv2", PROBE_URI, {"Role": 0, "Slot": k})])
                   for k, sig in enumerate(senders)]
        out = run_session(tracks, [("lv2", PROBE_BUNDLE)], process_threads=0)
        expected = [a + b + c for a, b, c in zip(*senders)]
        worst = max(abs(o - e) for o, e in zip(out["mixer"][SETTLED:], expected[SETTLED:]))
        self.assertLess(worst, 1e-6)
        for k, sig in enumerate(senders):
            g, residual = fit_gain(out[f"s{k}"], sig, SETTLED)
            self.assertAlmostEqual(g, 1.0, delta=1e-5)


if __name__ == "__main__":
    unittest.main()
