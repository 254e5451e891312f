ardour {
	["type"]    = "dsp",
	name        = "synthscope check notes",
	category    = "Utility",
	license     = "MIT",
	description = [[Plays the check's four notes with rests: MIDI 60, 64, 67, 72 at velocity 100, each one beat (0.5 s) long on beats 1, 3, 5 and 7 of the session's timeline.]]
}

-- Ardour 7's Lua bindings can make a MIDI track but not a MIDI region
-- without its editor, so the notes come from this generator, placed before
-- the plugin, by where the transport is.

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 }, }
end

local notes = { 60, 64, 67, 72 }
local rate = 48000

function dsp_init (sample_rate)
	rate = sample_rate
end

function dsp_run (_, _, n_samples)
	local cnt = 1
	if not Session:transport_rolling () then return end
	local from = Session:transport_sample ()
	local beat = rate / 2
	for i, note in ipairs (notes) do
		local on = (2 * i - 1) * beat
		for _, e in ipairs ({ { on, 0x90, 100 }, { on + beat, 0x80, 0 } }) do
			local at = e[1] - from
			if at >= 0 and at < n_samples then
				midiout[cnt] = { time = at + 1, data = { e[2], note, e[3] } }
				cnt = cnt + 1
			end
		end
	end
end
