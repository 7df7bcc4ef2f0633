"""The latency Ardour holds for the plug-in, with the plug-in's editor never opened (Ardour then
offers it no run loop, so no idle tick at all): after each PreDelay setting, and after a preset
load through Ardour's own preset API. Shared by the VST3 and VST2 tests, like SenderMixerScenario."""
from ardour_session import Step, plugin_latencies, plugin_steps

PRE_DELAY = {"Off": (0, 0), "Short": (1, 512), "Long": (2, 1024)}  # plain value, latency in samples


class PreDelayLatencyScenario:
    """Mixed into a unittest.TestCase that sets `kind`, `path`, `host_value(name, plain)` and
    `latency_with_the_set`: whether Ardour holds a new latency right after set_processor_param
    (VST2: the plug-in tells it inside the set), or only from its next read of a value on its
    UI thread (VST3: a VST3 plug-in may call Ardour back only there, outside Ardour's locks)."""

    def _set(self, name):
        return Step("set", value=self.host_value("PreDelay", PRE_DELAY[name][0]))

    def test_latency_follows_each_pre_delay_setting_with_the_editor_never_opened(self):
        order = ["Short", "Long", "Off", "Long", "Short", "Off"]
        rows = plugin_latencies(self.kind, self.path, "Varnolt", "PreDelay",
                                [self.host_value("PreDelay", PRE_DELAY[name][0]) for name in order])
        got = [(name, at_once, later) for name, (_, at_once, later) in zip(order, rows)]
        want = [(name, PRE_DELAY[name][1], PRE_DELAY[name][1]) for name in order]
        self.assertEqual(got, want)

    def test_when_ardour_learns_the_latency_of_a_set_without_a_read(self):
        # A first read lets Ardour's own first activation of the plug-in pass.
        order = ["Long", "Short", "Off", "Short"]
        steps = [Step("read")]
        for name in order:
            steps += [self._set(name), Step("read")]
        rows = plugin_steps(self.kind, self.path, "Varnolt", "PreDelay", steps, settle=0.5)
        got, want, before = [], [], "Off"
        for i, name in enumerate(order):
            after_set, after_read = rows[1 + 2 * i], rows[2 + 2 * i]
            got.append((name, after_set.at_once, after_set.later, after_read.at_once))
            held = PRE_DELAY[name if self.latency_with_the_set else before][1]
            want.append((name, held, held, PRE_DELAY[name][1]))
            before = name
        self.assertEqual(got, want)

    def test_an_ardour_preset_load_returns_and_the_latency_follows_the_preset(self):
        # The preset holds PreDelay Short; it is loaded into the instance set to each of `befores`.
        befores = ["Long", "Short", "Off"]
        steps = [Step("read"), self._set("Short"), Step("read"), Step("save_preset", name="E2E Short")]
        for name in befores:
            steps += [self._set(name), Step("read"), Step("load_preset", name="E2E Short"), Step("read")]
        rows = plugin_steps(self.kind, self.path, "Varnolt", "PreDelay", steps, settle=0.5, step_timeout=5)
        got, want = [], []
        for i, name in enumerate(befores):
            _, read_before, load, read_after = rows[4 + 4 * i: 8 + 4 * i]
            got.append((name, read_before.at_once, load.at_once, load.later, read_after.value, read_after.at_once))
            held = PRE_DELAY["Short" if self.latency_with_the_set else name][1]
            want.append((name, PRE_DELAY[name][1], held, held, self.host_value("PreDelay", 1), 512))
        self.assertEqual(got, want)
