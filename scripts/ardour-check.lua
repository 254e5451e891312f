-- For ardour7-lua, run by scripts/ardour-check.sh: an Ardour 7 session with a
-- MIDI track playing the synthscope plugin, four notes with rests between
-- them, saved for ardour7-export. Arguments come in the environment:
-- ARDOUR_CHECK_DIR (the session's folder, new), ARDOUR_CHECK_RATE.
--
-- A beat is 0.5 s: notes of one beat on beats 1, 3, 5 and 7 (MIDI 60, 64,
-- 67, 72, velocity 100; ardour-check-notes.lua plays them), so 0.5 s rests
-- before, between and after them, each far longer than the 50 ms release.

local dir = os.getenv ("ARDOUR_CHECK_DIR")
local rate = tonumber (os.getenv ("ARDOUR_CHECK_RATE") or "48000")
assert (dir, "ARDOUR_CHECK_DIR is not set")

-- Each step says what it was doing when it fails: this script follows
-- Ardour's documented Lua bindings, which move between releases.
local function step (what, f)
	local ok, result = pcall (f)
	if not ok then
		print ("ardour-check: cannot " .. what .. ": " .. tostring (result))
		os.exit (1)
	end
	return result
end

step ("start the dummy audio engine", function ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend and not backend:isnil (), "no dummy backend")
	backend:set_sample_rate (rate)
	assert (AudioEngine:start (false) == 0, "the engine did not start")
end)

local s = step ("create the session", function ()
	local session = create_session (dir, "synthscope-check", rate)
	assert (session, "create_session gave nothing")
	return session
end)

local track = step ("add a MIDI track with the plugin", function ()
	local info = ARDOUR.LuaAPI.new_plugin_info ("urn:synthscope:plugin", ARDOUR.PluginType.LV2)
	assert (not info:isnil (), "no LV2 plugin urn:synthscope:plugin: is LV2_PATH set?")
	local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "synthscope",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "no track")
	return tracks:front ()
end)

step ("put the notes' generator before the plugin", function ()
	local notes = ARDOUR.LuaAPI.new_luaproc (s, "synthscope check notes")
	assert (not notes:isnil (), "no Lua generator 'synthscope check notes': is XDG_CONFIG_HOME set?")
	assert (track:add_processor_by_index (notes, 0, nil, true) == 0, "the generator was not added")
end)

step ("save", function ()
	s:save_state ("", false, false, false, false, false)
end)

close_session ()
print ("ardour-check: session made in " .. dir)
