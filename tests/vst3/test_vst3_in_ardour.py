"""The VST3 bundle inside Ardour 7 (headless): senders on the speakers' tracks and an Ext. Mixer,
as the mono/stereo VST3 flavour is meant to be used."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from ardour_session import ardour_available  # noqa: E402
from latency_scenario import PreDelayLatencyScenario  # noqa: E402
from sender_mixer_scenario import SenderMixerScenario  # noqa: E402

BUNDLE = os.environ.get("VARNOLT_VST3_BUNDLE", "")


@unittest.skipUnless(ardour_available() and os.path.isdir(BUNDLE), "Ardour 7 or the built VST3 bundle missing")
class Vst3InArdourTest(SenderMixerScenario, PreDelayLatencyScenario, unittest.TestCase):
    kind, path = "vst3", BUNDLE
    latency_with_the_set = False  # a VST3 plug-in tells Ardour of a new latency only on its UI thread, outside its calls

    def host_value(self, name, plain):
        return plain  # Ardour passes VST3 values as the controller's plain values


if __name__ == "__main__":
    unittest.main()
