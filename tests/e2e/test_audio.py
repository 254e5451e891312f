"""The sound-library layer and the program on a real audio server: jackd's
dummy backend paces the stream with no sound card; a JACK client of the
tests' own records what reaches the server."""

import array
import os
import subprocess
import tempfile
import time
import unittest
import wave

from harness import (BLOCK_FRAMES, HELP, OUTPUT_MENU, RATE, RECORDED, SEPARATOR, SYNTHSCOPE, TOOLS, Jackd, Terminal,
                     main, parse_fields, period, read_wav, record, wait_for)

FSOUND_PROBE = os.path.join(TOOLS, "fsound_probe")


def wav_frames(path):
    """The frames a take's header tells while it is being written; 0 before it is readable."""
    try:
        with wave.open(path) as w:
            return w.getnframes()
    except (OSError, EOFError, wave.Error):
        return 0


class WithoutSoundCard(unittest.TestCase):
    def test_every_output_type_lists_quietly(self):
        r = subprocess.run([FSOUND_PROBE, "list"], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0)
        self.assertIn("output 0: 1 drivers\n  0: No sound\n", r.stdout)
        self.assertIn("output 3: 0 drivers\n", r.stdout)
        self.assertIn("output 5: 0 drivers\n", r.stdout)
        self.assertEqual(r.stderr, "")

    def test_nothing_reaches_standard_error_in_the_menus(self):
        for key in b"1234":
            with self.subTest(key=chr(key)):
                r = subprocess.run([SYNTHSCOPE], input=bytes([key, 27]), capture_output=True, timeout=60)
                self.assertEqual(r.returncode, 0)
                self.assertIn(OUTPUT_MENU.encode(), r.stdout)
                self.assertIn(b" Driver list\n", r.stdout)
                self.assertEqual(r.stderr, b"")


def rate_refused(driver, own):
    """The lines that say a start failed: the sound library's own, then why."""
    return ("Error!\nSoundcard does not support the features needed for this soundsystem (16bit stereo output)\n"
            "Reason: \"%s\" refused 16-bit stereo at 44100, 48000, 88200 or 96000 Hz (it runs at %d Hz): "
            "PortAudio: Invalid sample rate\n" % (driver, own))


class OnJackAtAnotherRate(unittest.TestCase):
    """A server that does not run at 44,100 Hz: the program plays at the
    server's rate, through JACK or through ALSA's JACK plug-in, the note
    still at 440 Hz, and records at that rate."""

    def test_the_program_plays_and_records_at_the_servers_rate(self):
        for rate, output in ((48000, ("jack", "system")), (96000, ("jack", "system")), (48000, ("alsa", "jack"))):
            with self.subTest(rate=rate, output=output), Jackd(rate=rate) as jack, \
                    tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "take.wav")
                env = dict(jack.env)
                env.pop("DISPLAY", None)
                t = Terminal([SYNTHSCOPE, "--output", output[0], "--driver", output[1], "--record", path], env=env)
                self.addCleanup(t.close)
                t.expect(HELP)
                wait_for(lambda: wav_frames(path) >= rate, 30, "a second of the take")
                t.send(b"\x1b")
                self.assertEqual(t.wait(), 0, t.text())
                self.assertEqual(t.stty(), t.before)

                frames, channels, recorded_at, width, left = read_wav(path)
                self.assertEqual((channels, recorded_at, width), (2, rate, 2))
                samples = array.array("h", left)
                self.assertEqual(set(samples), {10000, 0, -10000})
                self.assertAlmostEqual(rate / period(samples), 440.0, delta=0.05)
                announced = RECORDED.search(t.text())
                self.assertIsNotNone(announced, t.text())
                self.assertEqual(int(announced.group(1)), frames)
                self.assertEqual(announced.group(2), "%.2f" % (frames / rate))
                print("%s on JACK at %d Hz: %.4f Hz over %.2f s" % (output[0], rate, rate / period(samples),
                                                                   frames / rate))

    def test_a_rate_the_program_does_not_play_is_said_with_its_reason_and_stays(self):
        # 384 kHz is above the rates the stream plays (192,000 at most).
        cases = (("menus", [SYNTHSCOPE], "31", "system"),
                 ("options", [SYNTHSCOPE, "--output", "alsa", "--driver", "jack"], "", "jack"))
        for how, argv, keys, driver in cases:
            with self.subTest(how=how), Jackd(rate=384000) as jack:
                env = dict(jack.env)
                env.pop("DISPLAY", None)
                t = Terminal(argv, env=env)
                self.addCleanup(t.close)
                if keys:
                    t.expect(OUTPUT_MENU)
                    t.send(keys)
                self.assertEqual(t.wait(20), 1)
                out = t.text()
                self.assertTrue(out.endswith(rate_refused(driver, 384000)), out)
                self.assertNotIn(HELP, out)  # the screen was not cleared for the help
                self.assertNotIn("FSOUND_Init was not called", out)
                self.assertEqual(t.stty(), t.before)


class OnJackAtOtherPeriods(unittest.TestCase):
    def test_blocks_follow_the_servers_period(self):
        for frames in (128, 1024):
            with self.subTest(period=frames), Jackd(period=frames) as jack:
                r = subprocess.run([FSOUND_PROBE, "play", "7", "0", "0.5"], env=jack.env, capture_output=True,
                                   text=True, timeout=60)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                seen = parse_fields(r.stdout)
                self.assertEqual((seen["shortest"], seen["longest"]), (frames * 4, frames * 4))


class OnJack(unittest.TestCase):
    def setUp(self):
        self.jack = Jackd(realtime=True)  # the pitch is measured on what reached it
        self.jack.__enter__()
        self.addCleanup(self.jack.__exit__, None, None, None)

    def test_the_layer_lists_jack_and_plays_in_real_time(self):
        r = subprocess.run([FSOUND_PROBE, "list"], env=self.jack.env, capture_output=True, text=True, timeout=60)
        self.assertIn("output 7: 1 drivers\n  0: system\n", r.stdout)
        self.assertEqual(r.stderr, "")
        began = time.monotonic()
        r = subprocess.run([FSOUND_PROBE, "play", "7", "0", "2"], env=self.jack.env, capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        seen = parse_fields(r.stdout)
        # An underflow needs the machine to have stood still for about a block.
        # The dummy server's clock starts again after such a stall, so the
        # pace loses what the machine stood still and up to two periods more;
        # it never runs ahead.
        block = BLOCK_FRAMES / RATE
        stalls, stood = self.jack.stalls.between(began, time.monotonic(), longer_than=0.5 * block)
        print("JACK: %d underflows, pace %.4f; the machine stood still %d times, %.3f s in all"
              % (seen["underflows"], seen["rate"] / RATE, stalls, stood))
        self.assertLessEqual(seen["underflows"], 2 * stalls)
        self.assertEqual(seen["longest"], BLOCK_FRAMES * 4)  # JACK's period, here BLOCK_FRAMES
        self.assertEqual(seen["shortest"], seen["longest"])
        self.assertLessEqual(seen["rate"] / RATE, 1.01)
        self.assertGreaterEqual(seen["rate"] / RATE, 0.99 - (stood + 2 * stalls * block) / seen["seconds"])

    def test_the_program_plays_the_pulse_then_the_new_note(self):
        env = dict(self.jack.env)
        env.pop("DISPLAY", None)
        t = Terminal([SYNTHSCOPE], env=env)
        self.addCleanup(t.close)
        t.expect(OUTPUT_MENU)
        t.send("3")
        t.expect(SEPARATOR + "ASIO Driver list\n" + SEPARATOR + "1 - system\n" + SEPARATOR)
        t.send("1")
        t.expect(HELP)

        began = time.monotonic()
        samples, report = record(self.jack, 1.0)
        self.assertEqual(self.jack.own_xruns(since=began), [])
        self.assertEqual(set(samples), {10000, 0, -10000})
        self.assertAlmostEqual(period(samples), RATE / 440.0, delta=0.05)

        t.send("w")
        t.until_played("Note [61] -> [523.251160]", start=t.expect("Note [61]"))
        samples, report = record(self.jack, 1.0)
        self.assertEqual(set(samples), {10000, 0, -10000})
        self.assertAlmostEqual(period(samples), RATE / 523.25116, delta=0.05)

        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(t.stty(), t.before)


if __name__ == "__main__":
    main()
