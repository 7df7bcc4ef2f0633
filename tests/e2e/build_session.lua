-- Builds and records an Ardour session for the end-to-end tests.
-- Usage: ardour7-lua build_session.lua SPEC.lua
-- SPEC.lua (written by ardour_session.py) defines the global SPEC:
--   session_dir, session_name, driver, record_samples, record_timeout,
--   tracks = { { name = "...", channel = 0,
--                plugins = { { kind = "lua"|"lv2"|"vst3"|"lxvst", id = "...",
--                              params = { { key = "Gain" or 0, value = 6.0 }, ... } } } } }
-- Tracks are created in the order given; on one process thread Ardour runs them in that order.
-- Each is mono in and mono out, its output wired to master input `channel` (from 0), so the
-- master export holds one channel per track. Lines starting with "E2E " are read by the Python side.

dofile(arg[1])

-- quit() only flags the interpreter; error() stops the script here.
local function fail(msg)
	print("E2E error " .. msg)
	error(msg, 2)
end

local plugin_types = {
	lua = ARDOUR.PluginType.Lua,
	lv2 = ARDOUR.PluginType.LV2,
	vst3 = ARDOUR.PluginType.VST3,
	lxvst = ARDOUR.PluginType.LXVST,
}

-- Control ports are counted over inputs and outputs alike: that count is the index
-- ARDOUR.LuaAPI.set_processor_param takes.
local function control_index(proc, key)
	local plug = proc:to_insert():plugin(0)
	local n = 0
	for j = 0, plug:parameter_count() - 1 do
		if plug:parameter_is_control(j) then
			if plug:parameter_is_input(j) and plug:parameter_label(j) == key then
				return n
			end
			n = n + 1
		end
	end
	return nil
end

local function list_params(track_name, proc)
	local plug = proc:to_insert():plugin(0)
	local n = 0
	for j = 0, plug:parameter_count() - 1 do
		if plug:parameter_is_control(j) then
			local dir = plug:parameter_is_input(j) and "in" or "out"
			print(string.format("E2E param %s|%s|%d|%s|%s|%g", track_name, proc:display_name(), n, dir,
				plug:parameter_label(j), ARDOUR.LuaAPI.get_processor_param(proc, n, true)))
			n = n + 1
		end
	end
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("no Dummy backend (is hide-dummy-backend 0 in the config?)") end
backend:set_driver(SPEC.driver)

local s = load_session(SPEC.session_dir, SPEC.session_name)
if not s then fail("cannot load session " .. SPEC.session_dir) end

local master = s:master_out()
if master:n_inputs():n_audio() < #SPEC.tracks then
	fail("master has fewer inputs than tracks")
end
-- With more than two channels the master's panner spreads input k over several outputs;
-- bypassed, it maps input k to output k.
if not master:panner_shell():isnil() then master:panner_shell():set_bypassed(true) end

for k, spec in ipairs(SPEC.tracks) do
	local tl = s:new_audio_track(1, 1, nil, 1, spec.name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, false)
	if tl:size() ~= 1 then fail("cannot create track " .. spec.name) end
	local t = tl:front()
	if t:name() ~= spec.name then fail("track got renamed to " .. t:name()) end

	-- As Ardour's GUI makes tracks: the outputs stay as created, whatever a plug-in offers
	-- (a VST2 effect announces all the channels of its largest configuration).
	t:set_strict_io(true)

	local pos = 0
	for _, p in ipairs(spec.plugins) do
		local proc = ARDOUR.LuaAPI.new_plugin(s, p.id, plugin_types[p.kind], "")
		if proc:isnil() then fail("plug-in not found: " .. p.kind .. " " .. p.id) end
		-- pos counts plug-ins before the fader (nil: no processor to insert after)
		if t:add_processor_by_index(proc, pos, nil, true) ~= 0 then
			fail("cannot insert " .. p.id .. " on " .. spec.name)
		end
		pos = pos + 1
		for _, kv in ipairs(p.params) do
			local idx = kv.key
			if type(idx) == "string" then
				idx = control_index(proc, kv.key)
				if not idx then list_params(spec.name, proc); fail("no parameter '" .. kv.key .. "' on " .. p.id) end
			end
			if not ARDOUR.LuaAPI.set_processor_param(proc, idx, kv.value) then
				fail("cannot set parameter " .. tostring(kv.key) .. " on " .. p.id)
			end
		end
		list_params(spec.name, proc)
	end

	-- Mono out has no panner; bypass one anyway should a layout ever bring it back.
	local ps = t:panner_shell()
	if not ps:isnil() then ps:set_bypassed(true) end

	t:output():disconnect_all(nil)
	if t:output():audio(0):connect(master:input():audio(spec.channel):name()) ~= 0 then
		fail("cannot wire " .. spec.name .. " to master input " .. spec.channel)
	end
	t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
end

-- Arming reaches the tracks through the process thread; roll only once every track is armed,
-- or a busy machine records no take for some of them.
local function wait_for(what, cond)
	local waited = 0
	while not cond() do
		sleep(0.02)
		waited = waited + 0.02
		if waited > SPEC.record_timeout then fail(what) end
	end
end
wait_for("tracks did not arm", function()
	for _, spec in ipairs(SPEC.tracks) do
		if s:route_by_name(spec.name):to_track():rec_enable_control():get_value() < 0.5 then return false end
	end
	return true
end)

-- Record silence for the inputs' length; the take files are overwritten with the inputs afterwards.
s:maybe_enable_record(false)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
wait_for("recording did not advance (engine stalled?)", function()
	return s:transport_sample() >= SPEC.record_samples
end)
s:request_stop(false, true, ARDOUR.TransportRequestSource.TRS_UI)
wait_for("transport did not stop", function() return not s:transport_rolling() end)
s:disable_record(false, true)
print("E2E recorded " .. s:transport_sample())
for _, spec in ipairs(SPEC.tracks) do
	local pl = s:route_by_name(spec.name):to_track():playlist()
	if pl:region_list():size() ~= 1 then
		fail("track " .. spec.name .. " recorded " .. pl:region_list():size() .. " takes, not 1")
	end
end

if s:save_state("", false, false, false, false, false) ~= 0 then fail("cannot save session") end
close_session()
print("E2E done")
