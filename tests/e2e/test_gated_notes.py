"""Notes that start and end, with the gate on: a note key held in the window
(xdotool under Xvfb) sounds until it comes up; a note key on the terminal
sounds for the note length; Ctrl+G switches the gate and Space silences
everything; a MIDI note-off (a JACK keyboard of the tests' own) lifts the
note. Each is judged on what was played, from the recording: at full level
the pulse's samples are 10000, 0 and -10000, and silence is exact zeros.
A parameter key held in the window repeats; a note key does not."""

import os
import re
import subprocess
import tempfile
import unittest

from harness import BLOCK_FRAMES, HELP, RATE, SYNTHSCOPE, TOOLS, Jackd, Terminal, Xvfb, main, play_on_jack, read_wav, \
    wait_for
from xclient import WINDOW

FULL = 10000  # the pulse's level at full loudness
CYCLE = 101  # frames in the start note's cycle (440 Hz), rounded up
RELEASE = round(0.05 * RATE)  # the start release, 0.05 s
SILENCE = round(0.003 * RATE)  # the silence's fade, 3 ms
HEADER = 80  # bytes before the recording's samples
MIDI_PROBE = os.path.join(TOOLS, "jack_midi_probe")


def frames(path):
    """The frames written to the recording so far."""
    return max(0, (os.path.getsize(path) - HEADER) // 4) if os.path.exists(path) else 0


def tail(path, count):
    """The left channel of the last `count` frames written so far."""
    n = frames(path)
    with open(path, "rb") as f:
        f.seek(HEADER + 4 * max(0, n - count))
        data = f.read(4 * min(n, count))
    return list(memoryview(data[:len(data) // 4 * 4]).cast("h")[::2])


def wait_frames(path, at_least, what):
    wait_for(lambda: frames(path) >= at_least, 30 + at_least / RATE, what)


def wait_tail(path, predicate, what):
    """Until the last 0.2 s written satisfy `predicate` (the sound heard or silence)."""
    wait_for(lambda: frames(path) > RATE // 5 and predicate(tail(path, RATE // 5)), 30, what)


def silent(samples):
    return not any(samples)


def sounding(samples):
    return any(abs(v) == FULL for v in samples)


def fades(left):
    """Each time the sound ends in silence of 0.2 s at least: (the last
    sample at full level before it, where the silence starts)."""
    out = []
    i = 0
    while i < len(left):
        if left[i] == 0:
            j = i
            while j < len(left) and left[j] == 0:
                j += 1
            if j - i >= RATE // 5 and i > 0:
                full = max(k for k in range(i) if abs(left[k]) == FULL)
                out.append((full, i))
            i = j
        else:
            i += 1
    return out


def samples(path):
    _, _, _, _, left = read_wav(path)
    return list(memoryview(left).cast("h"))


def steady(left, start, end):
    """Every stretch of two cycles between `start` and `end` reaches full level."""
    return all(sounding(left[i:i + 2 * CYCLE]) for i in range(start, end - 2 * CYCLE, CYCLE))


class GatedNotes(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.take = os.path.join(self.dir.name, "take.wav")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.dir.name, "config"))
        self.env.pop("DISPLAY", None)

    def start(self, *options):
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1", "--record", self.take] + list(options),
                     env=self.env)
        self.addCleanup(t.close)
        t.expect(HELP)
        return t

    def finish(self, t):
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0, t.text()[-2000:])
        return samples(self.take)

    def window(self):
        self.x = Xvfb().__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)
        self.env["DISPLAY"] = self.x.display
        self.env.pop("SDL_VIDEODRIVER", None)

    def window_id(self):
        return subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % re.escape(WINDOW)], env=self.env,
                              capture_output=True, text=True, check=True).stdout.split()[0]

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True, capture_output=True)

    def test_a_note_key_held_in_the_window_sounds_until_it_comes_up(self):
        self.window()
        t = self.start("--gate", "on")
        wid = self.window_id()
        wait_frames(self.take, RATE // 5, "the first 0.2 s")
        pressed = frames(self.take)
        at = len(t.text())
        self.xdotool("keydown", "--window", wid, "w")
        t.expect("Note [61]", start=at)
        wait_frames(self.take, pressed + RATE, "a second held")  # past the window's repeat delay
        lifted = frames(self.take)
        self.xdotool("keyup", "--window", wid, "w")
        wait_frames(self.take, lifted + RATE // 2, "half a second after")
        self.assertEqual(t.text()[at:].count("Note ["), 1, "a held note key does not repeat")
        left = self.finish(t)

        onset = next(i for i, v in enumerate(left) if v)
        self.assertGreaterEqual(onset, pressed)
        self.assertTrue(steady(left, onset + CYCLE, lifted), "silence while the key was held")
        [(full, silence)] = fades(left)
        self.assertGreaterEqual(full, lifted - CYCLE)
        self.assertLessEqual(silence - full, RELEASE + BLOCK_FRAMES)
        self.assertFalse(any(left[silence:]))
        print("window note: held %.3f s, silent %d frames after its last full-level sample"
              % ((full - onset) / RATE, silence - full))

    def test_a_parameter_key_held_in_the_window_repeats(self):
        self.window()
        t = self.start()
        wid = self.window_id()
        at = len(t.text())
        self.xdotool("keydown", "--window", wid, "e")
        t.expect("Freq [1.500] Ampl [1.000] Phase [1.000]", start=at)  # LFO1 three steps up: two repeats
        self.xdotool("keyup", "--window", wid, "e")
        self.finish(t)

    def test_a_note_key_on_the_terminal_sounds_for_the_note_length(self):
        t = self.start("--gate", "on", "--note-length", "0.3")
        wait_frames(self.take, RATE // 5, "the first 0.2 s")
        pressed = frames(self.take)
        t.send("w")
        t.expect("Note [61]")
        wait_tail(self.take, sounding, "the note")
        wait_tail(self.take, silent, "the note's end")
        left = self.finish(t)

        onset = next(i for i, v in enumerate(left) if v)
        self.assertGreaterEqual(onset, pressed)
        [(full, silence)] = fades(left)
        length = full - onset
        print("terminal note: %.3f s at full level for a note length of 0.3 s" % (length / RATE))
        self.assertTrue(steady(left, onset + CYCLE, full))
        self.assertGreaterEqual(length, round(0.3 * RATE) - BLOCK_FRAMES - CYCLE)
        self.assertLess(length, round(0.8 * RATE))
        self.assertLessEqual(silence - full, RELEASE + BLOCK_FRAMES)

    def test_ctrl_g_switches_the_gate_and_space_silences(self):
        t = self.start()  # the gate off: the sound plays on
        wait_tail(self.take, sounding, "the endless sound")
        t.send(b"\x07")  # the gate on, no note: the sound fades over the release
        wait_tail(self.take, silent, "the gate closed")
        t.send(b"\x07")  # off again: the sound plays on
        wait_tail(self.take, sounding, "the gate open again")
        t.send(" ")  # silenced, and the gate on
        wait_tail(self.take, silent, "the silence")
        t.send("w")  # so a note key now plays a note that ends
        wait_tail(self.take, sounding, "a note")
        wait_tail(self.take, silent, "the note's end")
        left = self.finish(t)

        ends = fades(left)
        self.assertEqual(len(ends), 3, ends)
        (gate_full, gate_silence), (space_full, space_silence), _ = ends
        self.assertLessEqual(gate_silence - gate_full, RELEASE + BLOCK_FRAMES)
        self.assertLessEqual(space_silence - space_full, SILENCE + BLOCK_FRAMES)
        self.assertGreater(space_silence - space_full, 0)
        print("Ctrl+G faded in %d frames, Space in %d" % (gate_silence - gate_full, space_silence - space_full))

    def test_space_silences_a_note_at_once(self):
        t = self.start("--gate", "on", "--note-length", "30")
        t.send("w")
        wait_tail(self.take, sounding, "the note")
        t.send(" ")
        wait_tail(self.take, silent, "the silence")
        left = self.finish(t)
        [(full, silence)] = fades(left)
        self.assertLessEqual(silence - full, SILENCE + BLOCK_FRAMES)


class GatedMidi(unittest.TestCase):
    def test_note_off_lifts_the_note(self):
        with Jackd() as jack, tempfile.NamedTemporaryFile(suffix=".raw") as raw:
            t = play_on_jack(self, jack, "--gate", "on")
            # MIDI 72 at full velocity, and its note-off a second later.
            r = subprocess.run([MIDI_PROBE, "synthscope-midi:synthscope", "synthscope", "2.5", raw.name, ":90487F@0.5",
                                ":804800@1.5"], env=jack.env, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            sent = [int(line.split()[3]) for line in r.stdout.splitlines() if line.startswith("sent ")]
            self.assertEqual(len(sent), 2, r.stdout)
            self.assertTrue(all(f > 0 for f in sent), r.stdout)
            t.expect("Note [61] -> [")
            left = list(memoryview(raw.read()).cast("h"))
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

        on, off = sent
        onset = next(i for i, v in enumerate(left) if v)
        self.assertGreaterEqual(onset, on)
        [(full, silence)] = fades(left)
        self.assertGreaterEqual(full, off - 2 * CYCLE)  # the pitch is an octave and more above: cycles are shorter
        self.assertGreater(silence, off)
        self.assertLessEqual(silence - full, RELEASE + jack.period)
        self.assertFalse(any(left[silence:]))
        print("MIDI note-off: silent %d frames after the note-off was sent" % (silence - off))


if __name__ == "__main__":
    main()
