-- Reads back the latency Ardour holds for a plug-in after each setting of one parameter, with
-- the plug-in's editor never opened.
-- Usage: ardour7-lua latency_session.lua SPEC.lua
-- SPEC.lua (written by ardour_session.py) defines the global SPEC:
--   session_dir, session_name, kind = "vst3"|"lxvst", id, label, values = { ... }, settle
-- Prints "E2E latency <value> <at once> <after settle>" per value.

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

for _, v in ipairs(SPEC.values) do
	if not ARDOUR.LuaAPI.set_processor_param(proc, idx, v) then fail("cannot set " .. SPEC.label) end
	-- Ardour's UI thread reads the value back, as its GUI does after a change from Lua, the
	-- mixer strip or the generic controls; for VST3 that read is what hands the value to the
	-- plug-in's controller.
	ARDOUR.LuaAPI.get_processor_param(proc, idx, true)
	local at_once = t:nth_plugin(0):signal_latency()
	sleep(SPEC.settle)
	print(string.format("E2E latency %g %d %d", v, at_once, t:nth_plugin(0):signal_latency()))
end
close_session()
print("E2E done")
