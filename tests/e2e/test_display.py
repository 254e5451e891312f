"""The sound never waits for the window: the real program under a virtual
display that stalls, goes away, or asks the window to close, with its sound
on a JACK server recorded by the tests' own client."""

import os
import signal
import time
import unittest

from harness import HELP, OUTPUT_MENU, RATE, SEPARATOR, SYNTHSCOPE, Jackd, Recording, Terminal, Xvfb, main, period, \
    start_picture, wait_for
from xclient import WINDOW, Presents, close_window, dump_when, find_window, row_colours

START_PICTURE = start_picture()
GONE = "The window is gone (the display went away): playing on with sound and console only\n"


def window_is_up(display):
    from Xlib import display as xdisplay
    disp = xdisplay.Display(display)
    try:
        return find_window(disp, WINDOW) is not None
    finally:
        disp.close()


class DisplayFaults(unittest.TestCase):
    def play(self, x, jack=None):
        """The program on display `x`, playing on `jack` (the JACK output) or
        on the silent output."""
        env = dict(jack.env if jack else os.environ, DISPLAY=x.display)
        env.pop("SDL_VIDEODRIVER", None)
        t = Terminal([SYNTHSCOPE], env=env)
        self.addCleanup(t.close)
        t.expect(OUTPUT_MENU)
        if jack:
            t.send("3")
            t.expect(SEPARATOR + "ASIO Driver list\n" + SEPARATOR + "1 - system\n")
        else:
            t.send("4")
            t.expect("1 - No sound\n")
        t.send("1")
        t.expect(HELP)
        wait_for(lambda: window_is_up(x.display), 10, "the window")
        return t

    def test_closing_the_window_ends_it_as_escape_does(self):
        with Xvfb() as x:
            t = self.play(x)
            t.send("w")
            t.expect("Note [61]")
            close_window(x.display, WINDOW)
            self.assertEqual(t.wait(), 0)
            self.assertEqual(t.stty(), t.before)

    def test_pictures_are_put_up_only_when_they_change(self):
        with Xvfb() as x:
            t = self.play(x)
            # The sleeps here are the windows in which pictures are counted,
            # each judged by an upper bound or a rate far below a display's
            # (a stall can only lower a count), not waits for a state.
            time.sleep(1.0)
            presents = Presents(x.display, WINDOW)
            self.addCleanup(presents.close)
            still_from = time.monotonic()
            time.sleep(3.0)
            still = len(presents.since(still_from))

            pressed = time.monotonic()
            t.send("e")  # the first modulator on: one new picture, which then stands still
            t.expect("Note [58]")
            wait_for(lambda: presents.since(pressed), 5, "a picture after the key")
            first = presents.since(pressed)[0] - pressed
            time.sleep(1.0)
            after_key = len(presents.since(pressed))

            pos = len(t.text())
            t.send("+++++")  # OSC1 plays noise: every block draws another picture
            t.expect("Note [58]", start=t.expect("Note [58]", start=t.expect("Note [58]", start=t.expect(
                "Note [58]", start=t.expect("Note [58]", start=pos)))))
            time.sleep(0.5)
            moving_from = time.monotonic()
            time.sleep(2.0)
            moving = len(presents.since(moving_from)) / (time.monotonic() - moving_from)
            print("pictures put up: %d in 3 s standing still; the first after a key in %.1f ms, %d in the second "
                  "after it; %.1f a second while every block differs" % (still, 1000 * first, after_key, moving))
            self.assertLessEqual(still, 3)
            self.assertLessEqual(after_key, 3)
            self.assertGreater(moving, 1)
            self.assertLessEqual(moving, 62)  # never more often than a 60 Hz display shows them
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

    def test_display_stalls_do_not_reach_the_sound(self):
        with Xvfb() as x, Jackd(realtime=True) as jack:
            t = self.play(x, jack)
            time.sleep(1.0)
            began = time.monotonic()
            stalls = [0.1] * 3 + [1.0] * 3
            seconds = sum(s + 0.5 for s in stalls) + 0.5
            recording = Recording(jack, seconds)
            time.sleep(0.5)
            # The display held stopped on purpose; a machine stall only
            # lengthens a stop or the time between two.
            for stall in stalls:
                x.proc.send_signal(signal.SIGSTOP)
                time.sleep(stall)
                x.proc.send_signal(signal.SIGCONT)
                time.sleep(0.5)
            samples, report = recording.finish()
            own = jack.own_xruns(since=began)
            logged = [t for t, line in jack.stalls.lines if t >= began and jack.OWN_OVERRUN in line]
            stalls, stood = jack.stalls.between(began, time.monotonic())
            print("display stalls: xruns seen by the tests' client %d; synthscope's callback still running in "
                  "jackd's log %d times, %d of them with no stall of the machine behind (it stood still %d times, "
                  "%.2f s in all)" % (report["xruns"], len(logged), len(own), stalls, stood))
            # A callback that waited for the display would overrun in every stall
            # of it, while the machine itself went on.
            self.assertEqual(own, [], jack.read_log())
            self.assertEqual(set(samples), {10000, 0, -10000})
            self.assertAlmostEqual(period(samples), RATE / 440.0, delta=0.05)

            # The picture once the display has caught up with the last stall.
            pixels = dump_when(x.display, WINDOW, lambda p: row_colours(p) == START_PICTURE)
            self.assertEqual(row_colours(pixels), START_PICTURE)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)
            self.assertEqual(t.stty(), t.before)

    def test_a_display_that_goes_away_leaves_sound_and_keys(self):
        with Jackd() as jack:
            with Xvfb() as x:
                t = self.play(x, jack)
                x.proc.kill()
                x.proc.wait()
                pos = t.expect(GONE)
            samples, _ = Recording(jack, 1.0).finish()
            self.assertEqual(set(samples), {10000, 0, -10000})
            self.assertAlmostEqual(period(samples), RATE / 440.0, delta=0.05)
            t.send("w")
            t.expect("Note [61]", start=pos)
            t.until_played("Note [61] -> [523.251160]\n", start=pos)  # every block recorded from here plays it
            samples, _ = Recording(jack, 1.0).finish()
            self.assertAlmostEqual(period(samples), RATE / 523.25116, delta=0.05)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)
            self.assertEqual(t.stty(), t.before)
            out = t.text()
            self.assertEqual(out.count(GONE), 1)
            # Only the program's own words: nothing from Xlib or SDL.
            after_help = out[out.index(HELP) + len(HELP):]
            for line in after_help.splitlines():
                self.assertTrue(line.startswith(("Note [", "Freq [", "The window is gone")), line)


if __name__ == "__main__":
    main()
