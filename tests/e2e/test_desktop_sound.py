"""The first menu's entry on the sound servers most people have: a private
PulseAudio server (null sink, recorded from its monitor) and PipeWire with
its PulseAudio and ALSA faces, started and stopped by the tests; and a sound
output that goes away while the program plays (PulseAudio, JACK)."""

import os
import shutil
import subprocess
import time
import unittest

from harness import (HELP, OUTPUT_MENU, RATE, SEPARATOR, SYNTHSCOPE, Burner, Jackd, PipeWire, PulseAudio, Terminal,
                     main, period, play_on_jack, rising_edges, wait_for)

FAILED = "Error!\nPlaying the sound failed.\n"
LEVELS = {10000, 0, -10000}


def pipewire_alsa():
    """True when the ALSA default belongs to PipeWire (pipewire-alsa)."""
    return os.path.exists("/etc/alsa/conf.d/99-pipewire-default.conf")


def intervals(samples):
    rises = rising_edges(samples, 10000)
    return [b - a for a, b in zip(rises, rises[1:])]


def until_heard(server, hz, timeout=30):
    """Records the sink's monitor a quarter of a second at a time until the
    pulse at `hz` fills it: what the server still held from before (the
    stream's start, the note before) has then been played out."""
    expected = RATE / hz
    deadline = time.monotonic() + timeout
    while True:
        samples = server.record(0.25)
        rises = [i for i in range(1, len(samples)) if samples[i] > 5000 >= samples[i - 1]]
        gaps = [b - a for a, b in zip(rises, rises[1:])]
        if len(gaps) >= 0.2 * hz and all(abs(g - expected) <= 1.5 for g in gaps):
            return
        assert time.monotonic() < deadline, "the pulse at %g Hz never filled the monitor: %r" % (hz, gaps)


def playing_on_jack(jack):
    """True once the program's output ports are connected to the server's
    playback ports: its stream runs."""
    ports = subprocess.run(["jack_lsp", "-c"], env=jack.env, capture_output=True, text=True).stdout
    return "synthscope:" in ports and "\n   system:playback_" in ports


def judge_breaks(test, server, what, periods, broken):
    """A broken period needs the sound to stop for longer than the server
    buffers it (four 512-frame blocks, 46 ms), or for longer than a quantum
    of the server's graph: none is allowed but where the whole machine stood
    still for over 5 ms during the recording, and then at most two (the
    period that stretches, and one cut short)."""
    stalls, stood = server.stalls.between(*server.recorded, longer_than=0.005)
    print("%s: %d periods, %d broken; the machine stood still %d times for over 5 ms, %.2f s in all"
          % (what, periods, broken, stalls, stood))
    test.assertLessEqual(broken, 2 * stalls)


class Playing:
    """synthscope on the first menu's entry, driver `name`, no display."""

    def __init__(self, test, env, name):
        env = dict(env)
        env.pop("DISPLAY", None)
        self.t = Terminal([SYNTHSCOPE], env=env)
        test.addCleanup(self.t.close)
        self.t.expect(OUTPUT_MENU)
        self.t.send("1")
        heading = SEPARATOR + "Direct Sound Driver list\n" + SEPARATOR
        self.t.expect(SEPARATOR + "Press a corresponding number or ESC to quit\n", start=self.t.expect(heading))
        text = self.t.text()
        menu = text[text.index(heading) + len(heading):].split(SEPARATOR)[0]
        names = [line.split(" - ", 1)[1] for line in menu.splitlines()]
        test.assertIn(name, names)
        self.t.send(str(names.index(name) + 1))
        self.t.expect(HELP)


class OnPulseAudio(unittest.TestCase):
    def setUp(self):
        if not shutil.which("pulseaudio"):
            self.skipTest("no PulseAudio server here (Debian's pulseaudio package is not installed)")
        if pipewire_alsa():
            self.skipTest("the ALSA default here is PipeWire's (pipewire-alsa): the PipeWire tests cover it")
        self.pulse = PulseAudio().__enter__()
        self.addCleanup(self.pulse.__exit__, None, None, None)

    def test_the_menu_lists_the_server_and_each_plays_bit_for_bit(self):
        for name in ("pulse", "default"):
            with self.subTest(driver=name):
                p = Playing(self, self.pulse.env, name)
                self.addCleanup(p.t.close)
                until_heard(self.pulse, 440.0)
                samples = self.pulse.record(1.0)
                self.assertEqual(set(samples), LEVELS)
                self.assertAlmostEqual(period(samples), RATE / 440.0, delta=0.05)
                p.t.send("w")
                p.t.expect("Note [61]")
                until_heard(self.pulse, 523.25116)
                samples = self.pulse.record(1.0)
                self.assertEqual(set(samples), LEVELS)
                self.assertAlmostEqual(period(samples), RATE / 523.25116, delta=0.05)
                p.t.send(b"\x1b")
                self.assertEqual(p.t.wait(), 0)
                self.assertEqual(p.t.stty(), p.t.before)
                p.t.close()

    def test_twenty_seconds_with_the_other_core_busy(self):
        p = Playing(self, self.pulse.env, "pulse")
        until_heard(self.pulse, 440.0)
        with Burner():
            samples = self.pulse.record(20.0)
        gaps = intervals(samples)
        broken = [g for g in gaps if abs(g - RATE / 440.0) > 1]
        judge_breaks(self, self.pulse, "PulseAudio, 20 s with the other core busy", len(gaps), len(broken))
        p.t.send(b"\x1b")
        self.assertEqual(p.t.wait(), 0)

    def test_a_server_that_goes_away_ends_it_with_the_error(self):
        p = Playing(self, self.pulse.env, "pulse")
        until_heard(self.pulse, 440.0)
        killed = time.monotonic()
        self.pulse.proc.kill()
        p.t.expect(FAILED, timeout=30)  # how soon is printed, not judged: a busy machine is slow
        noticed = time.monotonic() - killed
        self.assertEqual(p.t.wait(), 1)
        print("PulseAudio killed: noticed after %.2f s" % noticed)
        self.assertEqual(p.t.stty(), p.t.before)
        self.assertTrue(p.t.text().endswith(FAILED), p.t.text()[-300:])


def resampled_periods(samples):
    """The pulse's periods in frames, between its rises; resampled, its
    levels are no longer exactly 10000. Returns (the mean of the typical
    ones, how many there are, how many a dropout broke). The recording's
    first 20 ms are left out: the recorder's own resampler starts there from
    nothing, and the first period it gives comes out short (78 frames for
    100 in about half the runs, with no dropout)."""
    samples = samples[int(0.02 * RATE):]
    rises = [i for i in range(1, len(samples)) if samples[i] > 5000 >= samples[i - 1]]
    gaps = [b - a for a, b in zip(rises, rises[1:])]
    typical = sorted(gaps)[len(gaps) // 2]
    kept = [g for g in gaps if abs(g - typical) <= 1]  # a dropout stretches one
    return sum(kept) / len(kept), len(gaps), len(gaps) - len(kept)


class OnPipeWire(unittest.TestCase):
    def setUp(self):
        if not shutil.which("pipewire") or not pipewire_alsa():
            self.skipTest("no PipeWire with its ALSA plug-in here (the set-up installs them on Debian 13 and later; "
                          "Debian 12 machines get PulseAudio)")

    def test_at_44100_hz_each_driver_plays_bit_for_bit(self):
        with PipeWire(rate=RATE) as pw:
            for name in ("pipewire", "default"):
                with self.subTest(driver=name):
                    p = Playing(self, pw.env, name)
                    self.addCleanup(p.t.close)
                    until_heard(pw, 440.0)
                    samples = pw.record(1.0)
                    self.assertEqual(set(samples), LEVELS)
                    self.assertAlmostEqual(period(samples), RATE / 440.0, delta=0.05)
                    p.t.send("w")
                    p.t.expect("Note [61]")
                    until_heard(pw, 523.25116)
                    samples = pw.record(1.0)
                    self.assertEqual(set(samples), LEVELS)
                    self.assertAlmostEqual(period(samples), RATE / 523.25116, delta=0.05)
                    p.t.send(b"\x1b")
                    self.assertEqual(p.t.wait(), 0)

    def test_at_the_default_48_khz_the_pitch_holds_and_nothing_drops(self):
        with PipeWire() as pw, Burner():
            p = Playing(self, pw.env, "pipewire")
            self.addCleanup(p.t.close)
            until_heard(pw, 440.0)  # resampled, each period within a frame and a half
            samples = pw.record(5.0)  # the monitor, resampled to 44,100 Hz again for the recording
            mean, periods, broken = resampled_periods(samples)
            self.assertAlmostEqual(mean, RATE / 440.0, delta=0.05)
            judge_breaks(self, pw, "PipeWire at 48 kHz", periods, broken)
            p.t.send(b"\x1b")
            self.assertEqual(p.t.wait(), 0)


class OnJackGoingAway(unittest.TestCase):
    def test_a_server_that_goes_away_ends_it_with_the_error(self):
        with Jackd() as jack:
            t = play_on_jack(self, jack)
            wait_for(lambda: playing_on_jack(jack), 30, "the program's ports connected")
            killed = time.monotonic()
            jack.proc.kill()
            t.expect(FAILED, timeout=30)  # how soon is printed, not judged: a busy machine is slow
            noticed = time.monotonic() - killed
            self.assertEqual(t.wait(), 1)
            print("jackd killed: noticed after %.2f s" % noticed)
            self.assertEqual(t.stty(), t.before)

    def test_escape_right_after_the_server_went_away_does_not_hang(self):
        with Jackd() as jack:
            t = play_on_jack(self, jack)
            # playing: a server gone before the stream opens trips PortAudio's own assertion
            wait_for(lambda: playing_on_jack(jack), 30, "the program's ports connected")
            jack.proc.kill()
            t.send(b"\x1b")
            self.assertIn(t.wait(), (0, 1))  # ESC, or the lost output if it was noticed first
            self.assertEqual(t.stty(), t.before)


if __name__ == "__main__":
    main()
