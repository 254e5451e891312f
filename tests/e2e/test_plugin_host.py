"""The LV2 instrument in a real host: Debian's jalv, the console LV2 host,
loads the bundle from the build (LV2_PATH) into a JACK server of the test's
own. The tests' JACK MIDI sender plays notes into jalv's MIDI input while it
records jalv's left output, and controls are set at jalv's prompt, as a user
types them there. A fresh instance has its gate on: silent until a note, and
silent again after it; the tests that hear the program's endless sound turn
the gate off at the prompt first."""

import array
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import BUILD, RATE, TOOLS, Jackd, Recording, Terminal, main, wait_for

JALV = shutil.which("jalv")
PLUGINS = os.path.join(BUILD, "plugins")
URI = "urn:synthscope:plugin"
MIDI_PROBE = os.path.join(TOOLS, "jack_midi_probe")
START_LEVELS = {10000, 0, -10000}  # OSC1's pulse at amplitude 1
GATE_OFF = (("gate", "0"),)  # the program's endless sound, bit for bit
RELEASE = 0.05  # the release's start value, in seconds


def midi_pitch(note):
    """A MIDI note's frequency in the usual tuning, A above middle C (69) at 440 Hz."""
    return 440.0 * 2 ** ((note - 69) / 12)


def cycle_starts(samples):
    """Where each cycle begins: the wave rises from below 0 to 0 or above. The
    pulse does that once a cycle whatever its levels (its negative plateau
    always comes back through 0), and so does a sine."""
    return [i for i in range(1, len(samples)) if samples[i - 1] < 0 <= samples[i]]


def intervals(starts):
    return [b - a for a, b in zip(starts, starts[1:])]


def steady_period(samples):
    """The mean length of a cycle in frames, of a wave whose pitch holds; an
    interval far from the typical one (where a note or the recording began)
    is left out rather than bending the mean."""
    lengths = intervals(cycle_starts(samples))
    assert len(lengths) > 10, "no wave in the recording"
    typical = sorted(lengths)[len(lengths) // 2]
    kept = [n for n in lengths if abs(n - typical) <= 1]
    assert len(kept) >= 0.95 * len(lengths), "the pitch does not hold: %r" % lengths
    return sum(kept) / len(kept)


def new_pitch_starts(samples, after, period):
    """The first cycle, from frame `after` on, that begins two cycles in a row
    of `period` frames (within a frame): where the new pitch is heard."""
    starts = [s for s in cycle_starts(samples) if s >= after]
    for a, b, c in zip(starts, starts[1:], starts[2:]):
        if abs(b - a - period) <= 1 and abs(c - b - period) <= 1:
            return a
    raise AssertionError("the pitch never became %.2f frames a cycle" % period)


def swings(values, low, high):
    """How often `values` went from at most `low` to at least `high`: the
    cycles of a slow modulation, counted so that a frame's jitter near the
    middle counts none."""
    count, was_low = 0, False
    for v in values:
        if v <= low:
            was_low = True
        elif v >= high and was_low:
            count, was_low = count + 1, False
    return count


class Jalv:
    """jalv playing the plugin as JACK client `name`, on a terminal of its
    own: jalv's prompt reads a line at a time, and its output is line by line
    only on a terminal."""

    # A value as jalv lists it. jalv prompts before each line it reads, so
    # when lines were typed ahead, an answer follows a prompt on its line.
    CONTROL_LINE = re.compile(r"^(?:> )*(\w+) = (\S+)$", re.M)

    def __init__(self, test, jack, name):
        self.jack, self.name = jack, name
        env = dict(jack.env, LV2_PATH=PLUGINS)
        env.pop("DISPLAY", None)
        # -x: a client left over under this name fails the start instead of
        # the recording meeting the wrong client.
        self.terminal = Terminal([JALV, "-x", "-n", name, URI], env=env)
        test.addCleanup(self.terminal.close)
        # The prompt comes once the plugin runs in the JACK graph.
        self.terminal.expect("> ", timeout=60)

    def set(self, settings):
        """Sets each (symbol, value) at the prompt; returns once jalv lists
        them all as set. `set SYMBOL VALUE` is the form every jalv from 1.6
        on takes (1.10 no longer takes `SYMBOL = VALUE`). jalv hands the
        plugin a value before it reads the next line, so all that the
        listing of `controls` shows, the plugin has from its next cycle on."""
        start = len(self.terminal.text())
        for symbol, value in settings:
            self.terminal.send("set %s %s\n" % (symbol, value))
        self.terminal.send("controls\n")
        wanted = {symbol: float(value) for symbol, value in settings}

        def listed():
            seen = {}
            for symbol, value in self.CONTROL_LINE.findall(self.terminal.text()[start:]):
                try:
                    seen[symbol] = float(value)
                except ValueError:
                    pass
            return all(symbol in seen and abs(seen[symbol] - v) < 1e-4 for symbol, v in wanted.items())

        try:
            wait_for(listed, 30, "jalv to list %r" % (wanted,))
        except AssertionError as e:
            raise AssertionError("%s; jalv printed:\n%s" % (e, self.terminal.text()[start:]))

    def record(self, seconds):
        """`seconds` of jalv's left output, the first of its outputs."""
        samples, _ = Recording(self.jack, seconds, client=self.name).finish()
        return samples

    def quit(self):
        """Ends jalv from its prompt; returns its exit status. jalv 1.8 and
        later end on `quit`; 1.6 calls it an invalid command and ends at the
        end of its input, which Ctrl+D at the start of a line gives it."""
        self.terminal.send("quit\n")
        self.terminal.send(b"\x04")
        return self.terminal.wait(30)


@unittest.skipUnless(JALV, "jalv (Debian's package jalv), the LV2 host these tests play the plugin in, is not installed")
class InJalv(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.exists(os.path.join(PLUGINS, "synthscope.lv2", "manifest.ttl")),
                        "no plugin bundle in %s: build the target synthscope_lv2" % PLUGINS)
        self.jack = Jackd()
        self.jack.__enter__()
        self.addCleanup(self.jack.__exit__, None, None, None)

    def start(self, name):
        return Jalv(self, self.jack, name)

    def assertStartSound(self, samples):
        self.assertEqual(set(samples), START_LEVELS)
        self.assertAlmostEqual(steady_period(samples), RATE / 440.0, delta=0.05)

    def test_jalv_gives_the_plugin_its_ports_on_jack(self):
        j = self.start("synthscope-in-jalv")
        listing = subprocess.run(["jack_lsp", "-t"], env=self.jack.env, capture_output=True, text=True,
                                 timeout=30).stdout
        ports = dict(re.findall(r"^synthscope-in-jalv:(\w+)\n\t(.+)$", listing, re.M))
        self.assertEqual(ports, {"midi_in": "8 bit raw midi", "out_left": "32 bit float mono audio",
                                 "out_right": "32 bit float mono audio"})
        self.assertEqual(j.quit(), 0)

    def test_midi_notes_change_the_pitch(self):
        j = self.start("synthscope-in-jalv")
        j.set(GATE_OFF)
        notes = ((72, 0.8), (60, 1.6))  # (MIDI note, seconds into the recording)
        with tempfile.NamedTemporaryFile(suffix=".raw") as raw:
            r = subprocess.run([MIDI_PROBE, j.name + ":midi_in", j.name, "2.4", raw.name] +
                               ["%d@%s" % note for note in notes],
                               env=self.jack.env, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            samples = array.array("h")
            samples.frombytes(raw.read())
        sent = [int(line.split()[3]) for line in r.stdout.splitlines() if line.startswith("sent ")]
        self.assertEqual(len(sent), len(notes), r.stdout)
        self.assertTrue(all(frame > 0 for frame in sent), r.stdout)

        self.assertStartSound(samples[:sent[0]])
        latencies = []
        for (note, _), frame, until in zip(notes, sent, sent[1:] + [len(samples)]):
            with self.subTest(note=note):
                heard = new_pitch_starts(samples, frame, RATE / midi_pitch(note))
                latencies.append(heard - frame)
                self.assertGreaterEqual(heard - frame, 0)
                self.assertLess(heard - frame, RATE // 2)
                self.assertAlmostEqual(steady_period(samples[heard:until]), RATE / midi_pitch(note), delta=0.05)
                self.assertEqual(set(samples[heard:until]), START_LEVELS)
        print("MIDI note to sound in jalv (period %d): %s frames" % (self.jack.period, latencies))
        self.assertEqual(j.quit(), 0)

    # What each setting typed at the prompt does to the start sound (a 440 Hz
    # pulse at 10000), heard in the two seconds after it.

    def hears_a_quieter_pulse(self, samples):
        self.assertEqual(set(samples), {8000, 0, -8000})
        self.assertAlmostEqual(steady_period(samples), RATE / 440.0, delta=0.05)

    def hears_a_sine(self, samples):
        self.assertGreater(len(set(samples)), 200)
        self.assertTrue(9900 <= max(samples) <= 10000 and -10000 <= min(samples) <= -9900,
                        (min(samples), max(samples)))
        self.assertAlmostEqual(steady_period(samples), RATE / 440.0, delta=0.05)

    def hears_vibrato(self, samples):
        # 440 Hz * (1 +- 0.1): cycles of 91 to 111 frames instead of 100 or 101,
        # their length swinging twice a second.
        self.assertEqual(set(samples), START_LEVELS)
        lengths = intervals(cycle_starts(samples))
        self.assertLessEqual(min(lengths), 94)
        self.assertGreaterEqual(max(lengths), 107)
        self.assertIn(swings(lengths, 96, 105), range(3, 6))
        heard = len(lengths) / (sum(lengths) / RATE)
        self.assertAlmostEqual(heard, 440.0, delta=4.4)

    def hears_tremolo(self, samples):
        # The pulse's plateaus at 10000 * (1 +- 0.5), swinging twice a second; the pitch holds.
        starts = cycle_starts(samples)
        troughs = [min(samples[a:b]) for a, b in zip(starts, starts[1:])]
        self.assertLessEqual(min(troughs), -14000)
        self.assertGreaterEqual(max(troughs), -6000)
        self.assertIn(swings(troughs, -13000, -7000), range(3, 6))
        self.assertLessEqual(max(samples), 15000)
        self.assertAlmostEqual(steady_period(samples), RATE / 440.0, delta=0.05)

    def test_controls_set_at_the_prompt_change_the_sound(self):
        cases = (
            ((("osc1_ampl", "0.8"),), self.hears_a_quieter_pulse),
            ((("osc1_wave", "1"),), self.hears_a_sine),
            ((("lfo2_freq", "2"), ("lfo2_ampl", "0.1")), self.hears_vibrato),  # LFO2 bends OSC1's frequency
            ((("lfo1_freq", "2"), ("lfo1_ampl", "0.5")), self.hears_tremolo),  # LFO1 its amplitude
        )
        for n, (settings, hears) in enumerate(cases):
            with self.subTest(settings=settings):
                j = self.start("synthscope-in-jalv-%d" % n)
                j.set(GATE_OFF)
                self.assertStartSound(j.record(0.5))
                j.set(settings)
                hears(j.record(2.0))
                self.assertEqual(j.quit(), 0)


def sine_frequency(samples, rate):
    """A sine's frequency in hertz from the median time between its rising
    zero crossings, each placed between its two samples by a straight line.
    The median, because a block that a loaded machine made the host lose or
    play twice breaks the cycle it falls in, not the measure."""
    rises = [i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]) for i in cycle_starts(samples)
             if samples[i] != samples[i - 1]]
    assert len(rises) > 10, "no wave in the recording"
    periods = sorted(b - a for a, b in zip(rises, rises[1:]))
    return rate / periods[len(periods) // 2]


@unittest.skipUnless(JALV, "jalv (Debian's package jalv), the LV2 host these tests play the plugin in, is not installed")
class RestsInJalv(unittest.TestCase):
    """A tune with rests, played into jalv on a JACK server at 48 kHz."""

    RATE = 48000
    # (MIDI note, seconds into the recording it is struck, seconds it is lifted)
    TUNE = ((60, 0.3, 0.7), (64, 1.0, 1.4), (67, 1.7, 2.1), (72, 2.4, 2.8))
    SECONDS = 3.2
    VELOCITY = 100  # the MIDI sender's: 10000 x (100 / 127)^2 = 6200 at the peak

    def setUp(self):
        self.assertTrue(os.path.exists(os.path.join(PLUGINS, "synthscope.lv2", "manifest.ttl")),
                        "no plugin bundle in %s: build the target synthscope_lv2" % PLUGINS)
        self.jack = Jackd(rate=self.RATE)
        self.jack.__enter__()
        self.addCleanup(self.jack.__exit__, None, None, None)

    def test_notes_sound_at_their_pitches_and_the_rests_are_silent(self):
        j = Jalv(self, self.jack, "synthscope-tune")
        j.set((("osc1_wave", "1"),))  # a sine, whose crossings give the pitch
        events = []
        for note, on, off in self.TUNE:
            events += ["%d@%s" % (note, on), ":80%02X00@%s" % (note, off)]
        with tempfile.NamedTemporaryFile(suffix=".raw") as raw:
            r = subprocess.run([MIDI_PROBE, j.name + ":midi_in", j.name, str(self.SECONDS), raw.name] + events,
                               env=self.jack.env, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            samples = array.array("h")
            samples.frombytes(raw.read())
        self.assertEqual(len(samples), int(self.SECONDS * self.RATE))
        sent = [int(line.split()[3]) for line in r.stdout.splitlines() if line.startswith("sent ")]
        self.assertEqual(len(sent), 2 * len(self.TUNE), r.stdout)
        self.assertTrue(all(frame > 0 for frame in sent), r.stdout)
        ons, offs = sent[0::2], sent[1::2]

        # A MIDI event reaches the recording within two periods: the plugin's
        # block and the graph's one between the plugin and the recorder.
        reach = 2 * self.jack.period
        release = int(RELEASE * self.RATE)
        self.assertEqual(set(samples[:ons[0]]), {0}, "sound before the first note")
        starts, ends = [], []
        for (note, _, _), on, off, next_on in zip(self.TUNE, ons, offs, ons[1:] + [len(samples)]):
            with self.subTest(note=note):
                first = next(i for i in range(on, len(samples)) if samples[i] != 0)
                last = max(i for i in range(on, next_on) if samples[i] != 0)
                starts.append(first - on)
                ends.append(last - off)
                self.assertLess(first - on, reach)
                self.assertLess(last - off, release + reach)
                self.assertEqual(set(samples[off + release + reach:next_on]), {0}, "the rest after the note")
                # From the attack's end to the note-off.
                held = samples[on + reach + int(0.01 * self.RATE):off]
                heard = sine_frequency(held, self.RATE)
                print("MIDI note %d: %.3f Hz (%.3f wanted)" % (note, heard, midi_pitch(note)))
                self.assertAlmostEqual(heard, midi_pitch(note), delta=0.05)
                self.assertAlmostEqual(max(held), 6200, delta=3)
        print("jalv at %d Hz, period %d: sound %s frames after each note-on, silent %s frames after each note-off "
              "(release %d frames)" % (self.RATE, self.jack.period, starts, [e + 1 for e in ends], release))
        self.assertEqual(j.quit(), 0)


if __name__ == "__main__":
    main()
