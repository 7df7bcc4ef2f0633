"""The latency Ardour holds for the plug-in follows every PreDelay setting at once, with the
plug-in's editor never opened (Ardour then gives the plug-in no idle tick at all). Shared by
the VST3 and VST2 tests, like SenderMixerScenario."""
from ardour_session import plugin_latencies

PRE_DELAY = {"Off": (0, 0), "Short": (1, 512), "Long": (2, 1024)}  # plain value, latency in samples


class PreDelayLatencyScenario:
    """Mixed into a unittest.TestCase that sets `kind`, `path` and `host_value(name, plain)`."""

    def test_latency_follows_each_pre_delay_setting_with_the_editor_never_opened(self):
        order = ["Short", "Long", "Off", "Long", "Short", "Off"]
        rows = plugin_latencies(self.kind, self.path, "Varnolt", "PreDelay",
                                [self.host_value("PreDelay", PRE_DELAY[name][0]) for name in order])
        got = [(name, at_once, later) for name, (_, at_once, later) in zip(order, rows)]
        want = [(name, PRE_DELAY[name][1], PRE_DELAY[name][1]) for name in order]
        self.assertEqual(got, want)
