"""--record ended every way a program can end, on a JACK server whose every
cycle a client of the tests' own records: each take is read back with
Python's wave module and with libsndfile, and holds all the sound that
reached the server (the clean endings), or all but at most its last half
second (kill -9, and a second signal, which ends it at once). Then a disk
that fills up, and the menus, which leave an earlier take alone. The
seconds played and kept by each ending are printed."""

import ctypes
import os
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest
import wave

from harness import (HELP, OUTPUT_MENU, RATE, RECORDED, RENDER, SYNTHSCOPE, TOOLS, WAV_HEADER_BYTES, Jackd,
                     Recording, Terminal, WithDisplay, main, read_wav, unmatched_cycles, wait_for)
from xclient import WINDOW, close_window


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def sndfile_frames(path):
    """(frames, channels, rate) as libsndfile reads the file; None when it cannot."""
    lib = ctypes.CDLL("libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo()
    handle = lib.sf_open(path.encode(), 0x10, ctypes.byref(info))  # SFM_READ
    if not handle:
        return None
    lib.sf_close(handle)
    return info.frames, info.channels, info.samplerate


class Take:
    """synthscope recording to `path` on `jack`'s system driver, as the ending
    needs it started: under `prefix` (timeout, a shell with a size limit),
    keys from a pipe that stays open (`keys`), its output into a pipe the
    test reads (`out`), on `display` or with no window."""

    def __init__(self, test, jack, path, display=None, prefix=(), keys_pipe=False, output_pipe=False,
                 output=("jack", "system")):
        env = dict(jack.env if jack else os.environ)
        env.pop("DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        if display:
            env["DISPLAY"] = display
        self.display = display
        stdin = stdout = None
        self.keys = self.out = None
        if keys_pipe:
            stdin, self.keys = os.pipe()
        if output_pipe:
            self.out, stdout = os.pipe()
        argv = list(prefix) + [SYNTHSCOPE, "--output", output[0], "--driver", output[1], "--record", path]
        self.t = Terminal(argv, env=env, stdin=stdin, stdout=stdout)
        for fd in (stdin, stdout):
            if fd is not None:
                os.close(fd)
        test.addCleanup(self.close)
        if output_pipe:
            self.read_output_until(HELP)
        else:
            self.t.expect(HELP)
        self.started = time.monotonic()  # the stream starts right after the help

    def read_output_until(self, needle, timeout=20):
        seen = b""
        deadline = time.monotonic() + timeout
        while needle.encode() not in seen:
            assert time.monotonic() < deadline, "%r not seen on the output pipe: %r" % (needle, seen)
            if select.select([self.out], [], [], 0.1)[0]:
                seen += os.read(self.out, 65536)

    def ended(self):
        """When the program ended (it is polled for)."""
        wait_for(lambda: self.t.proc.poll() is not None, 30, "the program to end")
        return time.monotonic()

    def close(self):
        for fd in (self.keys, self.out):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.keys = self.out = None
        self.t.close()


def by_signal(sig, times=1):
    """`sig` sent `times` times at once, as kill(1) does with the pid given twice."""
    def end(take, jack):
        subprocess.run(["/bin/kill", "-s", str(int(sig))] + [str(take.t.proc.pid)] * times, check=True)
        return take.ended()
    return end


def by_keys(keys):
    def end(take, jack):
        take.t.send(keys)
        return take.ended()
    return end


def by_end_of_input(take, jack):
    os.close(take.keys)
    take.keys = None
    return take.ended()


def by_timeout(take, jack):
    return take.ended()  # timeout sends SIGTERM to the program, then to its whole group


def by_lost_output(take, jack):
    os.close(take.out)
    take.out = None
    take.t.send("w")  # a read-out that can no longer be written
    return take.ended()


def by_closed_window(take, jack):
    close_window(take.display, WINDOW)
    return take.ended()


def by_server_gone(take, jack):
    jack.proc.kill()
    return take.ended()


# name, how it is started (Take's options), how it is ended, the status,
# what the file holds: "all" of the sound, or all but the "last half second",
# and whether the program then says "Recorded N frames" (it cannot where its
# output is gone or it was ended at once).
ENDINGS = [
    ("ESC", {}, by_keys(b"\x1b"), 0, "all", True),
    ("end of input", {"keys_pipe": True}, by_end_of_input, 0, "all", True),
    ("window closed", {"window": True}, by_closed_window, 0, "all", True),
    ("Ctrl+C", {}, by_keys(b"\x03"), -signal.SIGINT, "all", True),
    ("SIGTERM", {}, by_signal(signal.SIGTERM), -signal.SIGTERM, "all", True),
    ("SIGHUP", {}, by_signal(signal.SIGHUP), -signal.SIGHUP, "all", True),
    ("SIGQUIT (Ctrl+\\)", {}, by_keys(b"\x1c"), -signal.SIGQUIT, "all", True),
    ("SIGPIPE (output closed)", {"output_pipe": True}, by_lost_output, 0, "all", False),
    ("output lost (server killed)", {}, by_server_gone, 1, "all", True),
    # The second signal ends it at once, before or after the first one's
    # ending has said how much it kept: either way what it says is checked.
    ("double SIGTERM", {}, by_signal(signal.SIGTERM, times=2), -signal.SIGTERM, "last half second", None),
    ("timeout 10", {"prefix": ("timeout", "10"), "keys_pipe": True}, by_timeout, 124, "last half second", None),
    ("kill -9", {}, by_signal(signal.SIGKILL), -signal.SIGKILL, "last half second", False),
]

MEASURED = []  # (ending, seconds played, seconds readable)


class Endings(WithDisplay):
    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        print("\n%-28s %14s %16s" % ("ending", "seconds played", "seconds readable"))
        for name, played, kept in MEASURED:
            print("%-28s %14.2f %16.2f" % (name, played, kept))

    def test_every_ending_leaves_a_readable_take_of_what_played(self):
        for name, how, end, status, holds, says in ENDINGS:
            # A realtime server: a busy machine then cannot preempt the cycles
            # whose sound the take is compared with.
            with self.subTest(ending=name), Jackd(realtime=True) as jack, tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "take.wav")
                options = dict(how)
                window = options.pop("window", False)
                take = Take(self, jack, path, display=self.xvfb.display if window else None, **options)
                captured, report = Recording(jack, 2.0).finish()
                ended = end(take, jack)
                self.assertEqual(take.t.wait(), status, take.t.text())
                if status != -signal.SIGKILL:  # the one ending that leaves the terminal as it was
                    self.assertEqual(take.t.stty(), take.t.before)
                frames, channels, rate, width, left = read_wav(path)
                self.assertEqual((channels, rate, width), (2, RATE, 2))
                self.assertEqual(sndfile_frames(path), (frames, 2, RATE))
                announced = RECORDED.search(take.t.text())
                if says is not None:
                    self.assertEqual(announced is not None, says, take.t.text())
                if announced:
                    self.assertEqual(frames, int(announced.group(1)))
                played = int(announced.group(1)) / RATE if announced else ended - take.started
                MEASURED.append((name, played, frames / RATE))

                # What reached the server is in the file, sample for sample, but
                # for cycles the server gave up waiting for on a machine that
                # stood still; the abrupt endings may lack the last half second.
                cycles = report["cycles"]
                if holds != "all":
                    cut = len(captured) - RATE // 2
                    captured, cycles = captured[:cut], [c for c in cycles if c[0] < cut]
                self.assertGreater(len(captured), RATE)
                differ = unmatched_cycles(captured, left, cycles)
                self.assertEqual(jack.stalls.unexplained([when for _, when in differ], jack.period), [])
                self.assertLess(len(differ), len(cycles) // 10)
                take.close()

    def test_a_size_limit_is_a_failed_write_said_at_once(self):
        # On the silent output: JACK's client library cannot make its shared
        # memory under such a limit.
        limit_blocks = 400  # bash counts ulimit -f in 1024-byte blocks
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "take.wav")
            take = Take(self, None, path, prefix=("bash", "-c", 'ulimit -f %d && exec "$@"' % limit_blocks, "bash"),
                        output=("none", "1"))
            pos = take.t.expect("synthscope: recording to %s failed: File too large (" % path, timeout=30)
            self.assertIsNone(take.t.proc.poll())  # said while it plays on
            take.t.expect(" s kept; the sound plays on)\n", start=pos)
            failed = time.monotonic()
            take.t.send("w")
            take.t.expect("Note [61]", start=pos)
            take.t.send(b"\x1b")
            ended = take.ended()
            self.assertEqual(take.t.wait(), 1)
            self.assertNotIn("Recorded ", take.t.text())
            frames, _, _, _, _ = read_wav(path)
            self.assertEqual(frames, (limit_blocks * 1024 - 80) // 4)
            self.assertEqual(sndfile_frames(path), (frames, 2, RATE))
            MEASURED.append(("SIGXFSZ (ulimit -f 400)", ended - take.started, frames / RATE))
            print("the size limit was reached %.2f s into the take" % (failed - take.started))


class FullDisk(unittest.TestCase):
    def test_a_full_disk_is_said_at_once_and_the_take_is_readable(self):
        d = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, d)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=200k", "tmpfs", d], capture_output=True).returncode:
            self.skipTest("mounting a small tmpfs needs root")
        self.addCleanup(subprocess.run, ["umount", d], check=True)
        path = os.path.join(d, "take.wav")
        with tempfile.TemporaryFile() as errors:
            t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1", "--record", path],
                         env=dict(os.environ, DISPLAY=""), stderr=errors)
            self.addCleanup(t.close)
            t.expect(HELP)
            started = time.monotonic()

            def said():
                errors.seek(0)
                return errors.read().decode()
            wait_for(lambda: said() != "", 30, "the failure to be said")
            self.assertIsNone(t.proc.poll())  # at once, while it plays on
            failed = time.monotonic()
            wait_for(lambda: said().endswith("\n"), 10, "the whole line")
            self.assertRegex(said(), r"^synthscope: recording to %s failed: No space left on device "
                                     r"\(\d+\.\d\d s kept; the sound plays on\)\n$" % re.escape(path))
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 1)
            self.assertEqual(said().count("\n"), 1)
            frames, channels, rate, width, _ = read_wav(path)
            self.assertGreater(frames, RATE // 2)
            self.assertEqual(sndfile_frames(path), (frames, 2, RATE))
            self.assertIn("(%.2f s kept;" % (frames / RATE), said())
        print("full 200 KiB tmpfs: failed %.2f s into the take, %.2f s kept" % (failed - started, frames / RATE))


class ClosedStandardOutput(unittest.TestCase):
    """Started with its standard output closed, the program must not write
    its read-outs into a file it opened in descriptor 1's place, the take
    above all: a closed output ends it as ESC does (the README), and the
    take holds what played until then, and only sound."""

    def test_read_outs_never_land_in_the_take(self):
        with tempfile.TemporaryDirectory() as d:
            take = os.path.join(d, "take.wav")
            env = dict(os.environ)
            env.pop("DISPLAY", None)
            t = Terminal(["/bin/sh", "-c", 'exec "$0" "$@" >&-', SYNTHSCOPE, "--output", "none", "--driver", "1",
                          "--record", take], env=env)
            self.addCleanup(t.close)
            self.assertEqual(t.wait(), 0, t.text())
            self.assertEqual(t.stty(), t.before)
            self.assertNotIn("Note [", t.text())  # nothing went to the terminal instead

            with open(take, "rb") as f:
                raw = f.read()
            with wave.open(take) as w:
                count = w.getnframes()
                recorded = w.readframes(count)
            print("closed standard output: %d frames kept" % count)
            self.assertEqual(len(raw), WAV_HEADER_BYTES + 4 * count)
            for text in (HELP.encode(), b"Note [", b"Recorded"):
                self.assertNotIn(text[:20], raw)
            # Only the start patch's sound, sample for sample, from its first frame.
            rendered = os.path.join(d, "rendered.wav")
            subprocess.run([RENDER, rendered, ":%d" % max(count, 1)], check=True, stdout=subprocess.DEVNULL)
            with wave.open(rendered) as w:
                self.assertEqual(w.readframes(count), recorded)


class DiskStall(unittest.TestCase):
    """A disk that stands still for longer than the recording's ring holds
    (2^19 frames, 11.9 s): the sound never waits, the program says so once,
    and the take keeps its timing, the stretch it lost recorded as silence.
    The disk is a stand-in (tests/tools/stall_writes.cpp) that holds the
    take's first write past its first second for 14 s."""

    RING_SECONDS = 2 ** 19 / RATE
    STALL_SECONDS = 14.0

    def test_a_stall_longer_than_the_ring_costs_a_stretch_of_silence_and_one_notice(self):
        with tempfile.TemporaryDirectory() as d:
            take = os.path.realpath(os.path.join(d, "take.wav"))
            env = dict(os.environ, DISPLAY="", LD_PRELOAD=os.path.join(TOOLS, "stall_writes.so"),
                       STALL_WRITES_FILE=take, STALL_WRITES_AFTER=str(WAV_HEADER_BYTES + 4 * RATE),
                       STALL_WRITES_SECONDS=str(self.STALL_SECONDS))
            t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1", "--record", take], env=env)
            self.addCleanup(t.close)
            t.expect(HELP)
            notice = "Recording: the file could not keep up; what was lost is recorded as silence\n"
            t.expect(notice, timeout=60)
            # The writer caught up: the take runs a second past the stall.
            def frames():
                return max(0, os.path.getsize(take) - WAV_HEADER_BYTES) // 4
            wait_for(lambda: frames() >= RATE * (self.STALL_SECONDS + 2), 60, "the take past the stall")
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0, t.text())
            self.assertEqual(t.text().count(notice), 1, t.text())
            count = int(RECORDED.search(t.text()).group(1))
            with wave.open(take) as w:
                self.assertEqual(w.getnframes(), count)
                recorded = w.readframes(count)
            rendered = os.path.join(d, "rendered.wav")
            subprocess.run([RENDER, rendered, ":%d" % count], check=True, stdout=subprocess.DEVNULL)
            with wave.open(rendered) as w:
                expected = w.readframes(count)
            # The longest stretch of silent frames is the one lost: at least
            # what the stall held beyond the ring (less a block or so the
            # writer took before the stall), after the first second.
            run = longest_start = longest = 0
            for i in range(count):
                if recorded[4 * i:4 * i + 4] == b"\0\0\0\0":
                    run += 1
                    if run > longest:
                        longest, longest_start = run, i - run + 1
                else:
                    run = 0
            lost = (self.STALL_SECONDS - self.RING_SECONDS) * RATE
            print("disk stall: %d frames recorded, %d lost from frame %d (%.2f s)"
                  % (count, longest, longest_start, longest / RATE))
            self.assertGreater(longest, lost - RATE / 2)
            self.assertLess(longest, self.STALL_SECONDS * RATE)
            self.assertGreaterEqual(longest_start, RATE)
            # Everything else is the sound, sample for sample, at its time.
            end = longest_start + longest
            self.assertEqual(recorded[:4 * longest_start], expected[:4 * longest_start])
            self.assertEqual(recorded[4 * end:], expected[4 * end:])


class Menus(unittest.TestCase):
    def test_leaving_in_a_menu_leaves_an_earlier_take_alone(self):
        for earlier in (b"RIFF an earlier take", None):
            for how in ("escape", "ctrl-c"):
                with self.subTest(how=how, earlier=earlier is not None), tempfile.TemporaryDirectory() as d:
                    path = os.path.join(d, "take.wav")
                    if earlier:
                        with open(path, "wb") as f:
                            f.write(earlier)
                    t = Terminal([SYNTHSCOPE, "--record", path], env=dict(os.environ, DISPLAY=""))
                    self.addCleanup(t.close)
                    t.expect(OUTPUT_MENU)
                    if how == "escape":
                        t.send(b"\x1b")
                        self.assertEqual(t.wait(), 0)
                    else:
                        self.assertEqual(t.end_by(how, signal.SIGINT), -signal.SIGINT)
                    self.assertEqual(t.stty(), t.before)
                    self.assertEqual(os.listdir(d), ["take.wav"] if earlier else [])
                    if earlier:
                        with open(path, "rb") as f:
                            self.assertEqual(f.read(), earlier)
                    t.close()


if __name__ == "__main__":
    main()
