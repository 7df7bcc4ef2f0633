"""The VST2 library inside Ardour 7 (headless, as a Linux VST): senders on the speakers' tracks
and an Ext. Mixer on its own track."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from ardour_session import ardour_available  # noqa: E402
from latency_scenario import PreDelayLatencyScenario  # noqa: E402
from sender_mixer_scenario import SenderMixerScenario, normalised  # noqa: E402

LIBRARY = os.environ.get("VARNOLT_VST2_LIBRARY", "")


@unittest.skipUnless(ardour_available() and os.path.isfile(LIBRARY), "Ardour 7 or the built VST2 library missing")
class Vst2InArdourTest(SenderMixerScenario, PreDelayLatencyScenario, unittest.TestCase):
    kind, path = "lxvst", LIBRARY
    latency_with_the_set = True  # the plug-in tells Ardour of a new latency inside the set

    def host_value(self, name, plain):
        return normalised(name, plain)  # a VST2 host passes every value normalised to 0..1

    def host_name(self, name):
        return name[:23]  # a VST2 plug-in hands its host at most 23 characters of a name


if __name__ == "__main__":
    unittest.main()
