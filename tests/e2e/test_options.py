"""synthscope's command line as a user types it: straight to playing
without the menus, the list of outputs, the help (the same as the README's),
mistakes, and recording what plays (test_recording.py ends it every way)."""

import os
import re
import subprocess
import tempfile
import time
import unittest

from harness import (HELP, OUTPUT_MENU, RATE, RECORDED, SEPARATOR, SOURCE, SYNTHSCOPE, Jackd, Recording, Terminal, main,
                     read_wav, unmatched_cycles)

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

    def test_version_names_the_program_and_the_project_version(self):
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            version = re.search(r"project\(synthscope VERSION ([0-9.]+)", f.read()).group(1)
        for program, name in ((SYNTHSCOPE, "synthscope"), (SYNTHSCOPE + "-render", "synthscope-render")):
            r = subprocess.run([program, "--version"], capture_output=True, text=True, timeout=60,
                               stdin=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=""))
            self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "%s %s\n" % (name, version), ""))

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
                (["--keys", "dvorak"], "no keyboard layout 'dvorak' (the layouts are azerty, qwerty or qwertz)"),
                (["--labels", "maybe"], "--labels is on or off, not 'maybe'"),
                (["--labels"], "--labels needs a value: on or off"),
                (["--gate", "1"], "--gate is on or off, not '1'"),
                (["--note-length", "0"], "--note-length is a number of seconds from 0.01 to 60, not '0'"),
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
                time.sleep(0.2)  # paces the keys over the capture: no check waits on it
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


if __name__ == "__main__":
    main()
