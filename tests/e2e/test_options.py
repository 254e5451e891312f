"""synthscope's command line as a user types it: straight to playing
without the menus, the list of outputs, the help (the same as the README's),
mistakes, and recording what plays, ended every way a user ends it."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest
import wave

from harness import HELP, OUTPUT_MENU, RATE, SEPARATOR, SOURCE, SYNTHSCOPE, Jackd, Recording, Terminal, Xvfb, main
from xclient import close_window

RECORDED = re.compile(r"Recorded (\d+) frames \(([\d.]+) s\) to (.+)\n")


def read_wav(path):
    """(frames, channels, rate, sample width, the left channel's samples)."""
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        left = memoryview(data).cast("h")[::2]
        return w.getnframes(), w.getnchannels(), w.getframerate(), w.getsampwidth(), bytes(left)


def unmatched_cycles(captured, left, cycles):
    """The capture's cycles [(frame, time)] that are not where they belong in
    the recording `left` (bytes of 16-bit samples), aligned on the capture's
    first sample. When the server gives up waiting for a program, the tests'
    client records what the port still held, and the program's stream goes
    on a cycle later: the alignment then moves by that cycle, and the cycle
    where it moved counts as unmatched too."""
    at = left.find(captured[:4096].tobytes())
    assert at >= 0 and at % 2 == 0, "the capture's start is not in the recording"
    offset = at // 2
    recorded = memoryview(left).cast("h")
    ends = [frame for frame, _ in cycles[1:]] + [len(captured)]
    unmatched = []
    for (frame, when), end in zip(cycles, ends):
        chunk = captured[frame:end].tobytes()
        if chunk == recorded[offset + frame:offset + end].tobytes():
            continue
        unmatched.append((frame, when))
        n = end - frame
        for shift in sorted(range(-4 * n, 4 * n + 1), key=abs):  # the nearest place it is found
            if recorded[offset + shift + frame:offset + shift + end].tobytes() == chunk:
                offset += shift
                break
    return unmatched


class CommandLine(unittest.TestCase):
    def run_program(self, *args):
        return subprocess.run([SYNTHSCOPE] + list(args), capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=""))

    def test_help_is_the_readme_usage(self):
        r = self.run_program("--help")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, "")
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        block = re.search(r"```\n(usage: synthscope .*?)```", readme, re.S)
        self.assertIsNotNone(block, "no usage block in the README")
        self.assertEqual(r.stdout, block.group(1))

    def test_list_names_every_output_with_its_drivers(self):
        r = self.run_program("--list")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, "")
        self.assertIn("4 none (NoSound): 1 driver\n  1 - No sound\n", r.stdout)
        for line in ("1 alsa (Direct Sound): ", "2 oss (Windows Multimedia Waveout): ", "3 jack (ASIO): "):
            self.assertIn(line, r.stdout)

    def test_mistakes_get_one_line_and_status_two_before_anything_opens(self):
        with tempfile.TemporaryDirectory() as d:
            cases = [
                (["--loud"], "unknown option '--loud'"),
                (["--output", "pulse"], "no output type 'pulse'"),
                (["--output"], "--output needs a value"),
                (["--output", "none", "--driver", "7"], "no driver '7' (the drivers are 1 'No sound') for --output "
                                                          "none"),
                (["--driver", "1"], "--driver needs --output"),
                (["--record", os.path.join(d, "no", "such", "dir", "take.wav")], "cannot record to "),
            ]
            for args, start in cases:
                with self.subTest(args=args):
                    r = self.run_program(*args)
                    self.assertEqual(r.returncode, 2)
                    self.assertEqual(r.stdout, "")
                    self.assertTrue(r.stderr.startswith("synthscope: " + start), r.stderr)
                    self.assertEqual(r.stderr.count("\n"), 1, r.stderr)
            self.assertEqual(os.listdir(d), [])

    def test_output_alone_skips_the_first_menu_only(self):
        t = Terminal([SYNTHSCOPE, "--output", "none"], env=dict(os.environ, DISPLAY=""))
        self.addCleanup(t.close)
        t.expect(SEPARATOR + "NoSound Driver list\n" + SEPARATOR + "1 - No sound\n")
        self.assertNotIn("Output Type", t.text())
        t.send("1")
        t.expect(HELP)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)


class RecordingOnJack(unittest.TestCase):
    def test_the_recording_is_what_reached_the_server(self):
        with Jackd() as jack, tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "take.wav")
            env = dict(jack.env)
            env.pop("DISPLAY", None)
            t = Terminal([SYNTHSCOPE, "--output", "jack", "--driver", "system", "--record", path], env=env)
            self.addCleanup(t.close)
            t.expect(HELP)
            self.assertNotIn(OUTPUT_MENU, t.text())
            self.assertNotIn("Driver list", t.text())
            began = time.monotonic()
            capture = Recording(jack, 3.0)
            for key in "w" + "e" * 4 + "+++++" + "x":  # notes, a modulator, every waveform up to noise
                time.sleep(0.2)
                t.send(key)
            captured, report = capture.finish()
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)
            self.assertEqual(t.stty(), t.before)
            announced = RECORDED.search(t.text())
            self.assertIsNotNone(announced, t.text())

            frames, channels, rate, width, left = read_wav(path)
            self.assertEqual((channels, rate, width), (2, RATE, 2))
            self.assertEqual(frames, int(announced.group(1)))
            self.assertGreater(len(captured), RATE * 2)
            # Aligned on the capture's first sample, the file holds it sample for
            # sample, but for cycles in which the server gave up waiting for the
            # program: on a machine that stood still, the capture has whatever
            # the port held then. No such cycle may be the program's own.
            differ = unmatched_cycles(captured, left, report["cycles"])
            print("recording against the capture: %d of %d cycles not in place, %d xruns"
                  % (len(differ), len(report["cycles"]), len(report["xrun_times"])))
            self.assertEqual(jack.own_xruns(since=began), [])
            self.assertEqual(jack.stalls.unexplained([when for _, when in differ], jack.period), [])
            self.assertLess(len(differ), len(report["cycles"]) // 10)


class WaysOut(unittest.TestCase):
    """Every way out leaves a complete WAV file, SIGKILL aside."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.path = os.path.join(self.dir.name, "take.wav")

    def check_file(self, t, played):
        frames, channels, rate, width, _ = read_wav(self.path)
        self.assertEqual((channels, rate, width), (2, RATE, 2))
        if played:
            announced = RECORDED.search(t.text())
            self.assertIsNotNone(announced, t.text())
            self.assertEqual(frames, int(announced.group(1)))
            self.assertGreater(frames, RATE // 4)
        else:
            self.assertEqual(frames, 0)

    def playing(self, env, ways=("1",)):
        t = Terminal([SYNTHSCOPE, "--output", "none", "--record", self.path], env=env)
        self.addCleanup(t.close)
        t.expect("1 - No sound\n")
        t.send(ways[0])
        t.expect(HELP)
        time.sleep(0.5)
        return t

    def test_escape_signals_and_a_closed_window(self):
        with Xvfb() as x:
            env = dict(os.environ, DISPLAY=x.display)
            env.pop("SDL_VIDEODRIVER", None)
            ways = [("escape", 0), ("window", 0)] + [(how, -sig) for how, sig in Terminal.ENDING_SIGNALS]
            for how, status in ways:
                with self.subTest(how=how, sig=-status):
                    t = self.playing(env)
                    if how == "escape":
                        t.send(b"\x1b")
                        rc = t.wait()
                    elif how == "window":
                        close_window(x.display, "synthscope")
                        rc = t.wait()
                    else:
                        rc = t.end_by(how, -status)
                    self.assertEqual(rc, status)
                    self.assertEqual(t.stty(), t.before)
                    self.check_file(t, played=True)
                    t.close()

    def test_end_of_piped_input(self):
        t = Terminal.piped([SYNTHSCOPE, "--output", "none", "--driver", "1", "--record", self.path], b"wa",
                           env=dict(os.environ, DISPLAY=""))
        self.addCleanup(t.close)
        self.assertEqual(t.wait(), 0)
        self.assertIn("Note [62]", t.text())
        frames, _, _, _, _ = read_wav(self.path)
        announced = RECORDED.search(t.text())
        self.assertIsNotNone(announced, t.text())
        self.assertEqual(frames, int(announced.group(1)))

    def test_leaving_in_a_menu_leaves_an_empty_recording(self):
        for how in ("escape", "ctrl-c"):
            with self.subTest(how=how):
                t = Terminal([SYNTHSCOPE, "--record", self.path], env=dict(os.environ, DISPLAY=""))
                t.expect(OUTPUT_MENU)
                if how == "escape":
                    t.send(b"\x1b")
                    self.assertEqual(t.wait(), 0)
                else:
                    self.assertEqual(t.end_by(how, signal.SIGINT), -signal.SIGINT)
                self.assertEqual(t.stty(), t.before)
                self.check_file(t, played=False)
                t.close()


if __name__ == "__main__":
    main()
