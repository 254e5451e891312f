"""Playing synthscope from a MIDI keyboard: a JACK MIDI sender of the tests'
own connected to the port "synthscope" while the same client records the
sound, and the ALSA sequencer's port where the machine has one."""

import array
import os
import subprocess
import tempfile
import unittest

from harness import HELP, RATE, SYNTHSCOPE, TOOLS, Jackd, Terminal, main, play_on_jack, rising_edges

MIDI_PROBE = os.path.join(TOOLS, "jack_midi_probe")
JACK_PORT = "synthscope-midi:synthscope"


def new_pitch_starts(samples, after, period):
    """The first rise, from frame `after` on, that begins two cycles in a row
    of `period` frames (within a frame): where the new pitch is heard."""
    rises = [r for r in rising_edges(samples, 10000) if r >= after]
    for a, b, c in zip(rises, rises[1:], rises[2:]):
        if abs(b - a - period) <= 1 and abs(c - b - period) <= 1:
            return a
    raise AssertionError("the pitch never became %.2f frames a cycle" % period)


class MidiOnJack(unittest.TestCase):
    def test_notes_from_a_jack_keyboard_play_and_print(self):
        with Jackd() as jack, tempfile.NamedTemporaryFile(suffix=".raw") as raw:
            t = play_on_jack(self, jack)
            r = subprocess.run([MIDI_PROBE, JACK_PORT, "synthscope", "2.5", raw.name, "72@0.5", "60@1.5"],
                               env=jack.env, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            sent = [int(line.split()[3]) for line in r.stdout.splitlines() if line.startswith("sent ")]
            self.assertEqual(len(sent), 2)
            self.assertTrue(all(f > 0 for f in sent), r.stdout)
            pos = t.expect("Note [61] -> [")  # MIDI 72 is note 61 (523.25 Hz) ...
            t.expect("Note [49] -> [", start=pos)  # ... and MIDI 60 note 49 (261.63 Hz)
            samples = array.array("h")
            samples.frombytes(raw.read())

            latencies = []
            for frame, freq in zip(sent, (523.25116, 261.62558)):
                heard = new_pitch_starts(samples, frame, RATE / freq)
                latencies.append(heard - frame)
            print("MIDI note to sound on JACK (period %d): %s frames" % (jack.period, latencies))
            for latency in latencies:
                self.assertGreaterEqual(latency, 0)
                self.assertLess(latency, RATE // 2)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

    def test_a_status_byte_ends_a_system_exclusive_message_left_open(self):
        with Jackd() as jack, tempfile.NamedTemporaryFile(suffix=".raw") as raw:
            t = play_on_jack(self, jack)
            # F0 with no F7, then a note and controller 7 (OSC1 amplitude 0.41) as events of their own.
            r = subprocess.run([MIDI_PROBE, JACK_PORT, "synthscope", "1.5", raw.name, ":F0010203@0.2", "72@0.5",
                                ":B00729@0.8"], env=jack.env, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout.count(" at -1"), 0, r.stdout)  # every event went out
            pos = t.expect("Note [61] -> [")
            t.expect("Ampl [0.410]", start=pos)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

    def test_no_midi_leaves_jack_alone(self):
        with Jackd() as jack:
            t = play_on_jack(self, jack, "--midi", "none")
            ports = subprocess.run(["jack_lsp"], env=jack.env, capture_output=True, text=True).stdout
            self.assertIn("synthscope:out_1", ports)
            self.assertNotIn("synthscope-midi", ports)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)


class MidiOnAlsa(unittest.TestCase):
    def test_the_sequencer_port_is_there(self):
        if not os.path.exists("/dev/snd/seq"):
            self.skipTest("no ALSA sequencer here (/dev/snd/seq is missing); the unit tests cover what MIDI does")
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1", "--midi", "alsa"],
                     env=dict(os.environ, DISPLAY=""))
        self.addCleanup(t.close)
        t.expect(HELP)
        listing = subprocess.run(["aconnect", "-o"], capture_output=True, text=True).stdout
        self.assertIn("'synthscope'", listing)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)


if __name__ == "__main__":
    main()
