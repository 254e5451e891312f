-- For ardour7-lua, run by scripts/ardour-check.sh: an Ardour 7 session with a
-- MIDI track playing the synthscope plugin, four notes with rests between
-- them, saved for ardour7-export. Arguments come in the environment:
-- ARDOUR_CHECK_DIR (the session's folder, new), ARDOUR_CHECK_RATE.
--
-- At the session's 120 beats a minute a beat is 0.5 s: notes of one beat on
-- beats 1, 3, 5 and 7 (MIDI 60, 64, 67, 72, velocity 100), so 0.5 s rests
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

local region = step ("add a MIDI region of 9 beats", function ()
	local source = s:create_midi_source_by_stealing_name (track:to_track ())
	local length = Temporal.timecnt_t (Temporal.timepos_t (Temporal.Beats (9, 0)))
	local r = ARDOUR.RegionFactory.create_from_source (source, Temporal.timepos_t (0), length, "notes")
	track:playlist ():add_region (r, Temporal.timepos_t (0), 1, false)
	return r:to_midiregion ()
end)

step ("write the notes", function ()
	local model = region:midi_source (0):model ()
	local command = model:new_note_diff_command ("notes and rests")
	for i, note in ipairs ({60, 64, 67, 72}) do
		local beat = 2 * i - 1
		command:add (ARDOUR.LuaAPI.new_noteptr (1, Temporal.Beats (beat, 0), Temporal.Beats (1, 0), note, 100))
	end
	model:apply_command (s, command)
end)

step ("set the export range and save", function ()
	s:maybe_update_session_range (Temporal.timepos_t (0), Temporal.timepos_t (Temporal.Beats (9, 0)))
	s:save_state ("", false, false, false, false, false)
end)

close_session ()
print ("ardour-check: session made in " .. dir)
