-- Runs steps on one plug-in in a running session, its editor never opened, and reads back the
-- latency Ardour holds for it after each step.
-- Usage: ardour7-lua latency_session.lua SPEC.lua
-- SPEC.lua (written by ardour_session.py) defines the global SPEC:
--   session_dir, session_name, kind = "vst3"|"lxvst", id, label, settle,
--   steps = { { op = "set", value = v } | { op = "read" } | { op = "save_preset", name = n }
--             | { op = "load_preset", name = n }, ... }
--   set: ARDOUR.LuaAPI.set_processor_param of `label`; read: get_processor_param of `label`, as
--   Ardour's GUI reads a control back for its display; save_preset / load_preset: Ardour's own
--   preset API (Plugin:save_preset, Plugin:load_preset of the preset with that label).
-- Prints "E2E begin <i> <op>" before a step and "E2E step <i> <op> <value read or -1> <latency
-- at once> <latency after settle>" after it.

dofile(arg[1])

local function fail(msg)
	print("E2E error " .. msg)
	error(msg, 2)
end

local kinds = { vst3 = ARDOUR.PluginType.VST3, lxvst = ARDOUR.PluginType.LXVST }

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("no Dummy backend (is hide-dummy-backend 0 in the config?)") end
backend:set_driver("Normal Speed")
local s = load_session(SPEC.session_dir, SPEC.session_name)
if not s then fail("cannot load session " .. SPEC.session_dir) end

local tl = s:new_audio_track(1, 1, nil, 1, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false)
if tl:size() ~= 1 then fail("cannot create a track") end
local t = tl:front()
t:set_strict_io(true)
local proc = ARDOUR.LuaAPI.new_plugin(s, SPEC.id, kinds[SPEC.kind], "")
if proc:isnil() then fail("plug-in not found: " .. SPEC.id) end
if t:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("cannot insert " .. SPEC.id) end

local plug = proc:to_insert():plugin(0)
local idx, n = nil, 0
for j = 0, plug:parameter_count() - 1 do
	if plug:parameter_is_control(j) then
		if plug:parameter_is_input(j) and plug:parameter_label(j) == SPEC.label then idx = n end
		n = n + 1
	end
end
if not idx then fail("no parameter " .. SPEC.label) end

for i, st in ipairs(SPEC.steps) do
	print(string.format("E2E begin %d %s", i, st.op))
	io.stdout:flush()
	local value = -1
	if st.op == "set" then
		if not ARDOUR.LuaAPI.set_processor_param(proc, idx, st.value) then fail("cannot set " .. SPEC.label) end
	elseif st.op == "read" then
		value = ARDOUR.LuaAPI.get_processor_param(proc, idx, true)
	elseif st.op == "save_preset" then
		if not plug:save_preset(st.name) then fail("cannot save preset " .. st.name) end
	elseif st.op == "load_preset" then
		local r = plug:preset_by_label(st.name)
		if not r then fail("no preset " .. st.name) end
		if not plug:load_preset(r) then fail("cannot load preset " .. st.name) end
	else
		fail("unknown step " .. st.op)
	end
	local at_once = t:nth_plugin(0):signal_latency()
	sleep(SPEC.settle)
	print(string.format("E2E step %d %s %g %d %d", i, st.op, value, at_once, t:nth_plugin(0):signal_latency()))
	io.stdout:flush()
end
close_session()
print("E2E done")
