"""Sessions: synthscope under a session manager that speaks NSM. Debian
packages no NSM server, so the tests run a stand-in of their own
(tests/tools/nsm_stand_in.cpp, over liblo on the loopback address), first
proved against a real NSM client, Debian's amsynth, where it is installed.
synthscope announces itself, opens its session (a new one and an existing
one), says when a key made its sound differ from the saved one, saves on
request, ends on SIGTERM as managers end clients, and on the next open
plays the very sound it saved."""

import os
import shutil
import signal
import subprocess
import tempfile
import threading
import unittest
import wave

from harness import RATE, RENDER, SYNTHSCOPE, TOOLS, WAV_HEADER_BYTES, Jackd, Terminal, main, stop, wait_for

HELP_END = "(foireuxmaismarche)\n"


class StandIn:
    """The tests' session manager, telling the session path to open."""

    def __init__(self, session, *options):
        self.proc = subprocess.Popen([os.path.join(TOOLS, "nsm_stand_in"), session] + list(options),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.url = self.proc.stdout.readline().split()[1]
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))

    def expect(self, start, timeout=20):
        wait_for(lambda: any(line.startswith(start) for line in self.lines), timeout,
                 "%r from the client (it sent %r)" % (start, self.lines))
        return next(line for line in self.lines if line.startswith(start))

    def save(self):
        self.proc.stdin.write("save\n")
        self.proc.stdin.flush()

    def close(self):
        self.proc.stdin.close()
        stop(self.proc)
        self.proc.stdout.close()


class Session(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.session = os.path.join(self.dir.name, "session", "synthscope.nSTAND")
        os.makedirs(os.path.dirname(self.session))

    def manager(self, session, *options):
        m = StandIn(session, *options)
        self.addCleanup(m.close)
        return m

    def test_the_stand_in_speaks_nsm_to_a_real_client(self):
        if not shutil.which("amsynth"):
            self.skipTest("amsynth, a real NSM client, is not installed on this release")
        m = self.manager(os.path.join(self.dir.name, "session", "amsynth.nSTAND"))
        with Jackd() as jack:
            amsynth = subprocess.Popen(["amsynth", "-x"], env=dict(jack.env, NSM_URL=m.url, DISPLAY=""),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.assertEqual(m.expect("announce ").split()[1], "amsynth")
                m.expect("reply /nsm/client/open")
            finally:
                stop(amsynth)

    def play(self, jack, manager, *options):
        t = Terminal([SYNTHSCOPE] + list(options), env=dict(jack.env, NSM_URL=manager.url, DISPLAY=""))
        self.addCleanup(t.close)
        return t

    def test_announce_open_dirty_save_and_the_same_sound_next_time(self):
        patch = self.session + ".patch"
        with Jackd() as jack:
            m = self.manager(self.session)
            t = self.play(jack, m)
            announce = m.expect("announce ").split()
            self.assertEqual(announce[1:3], ["synthscope", ":dirty:"])
            m.expect("reply /nsm/client/open")
            at = t.expect(HELP_END)
            self.assertNotIn("Output Type", t.text())  # no menus: JACK, as a session has it
            self.assertTrue(os.path.exists(patch))  # a new session keeps the start sound at once
            for key in "eeerr":
                t.send(key)
                at = t.expect("Note [", start=at)
            m.expect("dirty")
            m.save()
            m.expect("reply /nsm/client/save Saved")
            m.expect("clean")
            with open(patch) as f:
                kept = f.read()
            self.assertIn("lfo1.freq = 1.5\n", kept)
            self.assertIn("lfo1.ampl = 1.02\n", kept)
            t.proc.send_signal(signal.SIGTERM)  # how a manager ends its clients
            self.assertEqual(t.wait(), -signal.SIGTERM)
            self.assertEqual(t.stty(), t.before)

            # The session opened again: the sound it saved, sample for sample.
            m = self.manager(self.session)
            take = os.path.join(self.dir.name, "take.wav")
            t = self.play(jack, m, "--record", take)
            m.expect("reply /nsm/client/open")
            t.expect("Freq [1.500] Ampl [1.020]")
            # A second in the take (its size counts the frames: the header is made true after each write).
            wait_for(lambda: os.path.exists(take) and os.path.getsize(take) - WAV_HEADER_BYTES >= 4 * RATE, 30,
                     "a second in the take")
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)
        with wave.open(take) as w:
            frames = w.getnframes()
            recorded = w.readframes(frames)
        rendered = os.path.join(self.dir.name, "rendered.wav")
        subprocess.run([RENDER, "--patch", patch, rendered, ":%d" % frames], check=True, stdout=subprocess.DEVNULL)
        with wave.open(rendered) as w:
            self.assertEqual(w.readframes(frames), recorded)
        self.assertGreater(frames, 22050)


    def test_a_save_before_the_open_is_refused_and_the_open_then_plays(self):
        with Jackd() as jack:
            m = self.manager(self.session, "--save-first")
            t = self.play(jack, m)
            m.expect("error /nsm/client/save -1 nothing is open yet")
            m.expect("reply /nsm/client/open Opened")
            t.expect(HELP_END)
            t.send(b"\x1b")
            self.assertEqual(t.wait(), 0)

    def test_an_open_path_that_leads_elsewhere_is_refused_and_nothing_is_written(self):
        outside = os.path.join(self.dir.name, "outside")
        os.makedirs(outside)
        cases = [
            (os.path.join(self.dir.name, "session", "..", "outside", "x"), "holds an empty, \".\" or \"..\" component"),
            ("client3", "not an absolute path"),
            ("/", "names a folder, not a file in one"),
            (os.path.join(self.dir.name, "none", "x"), "its folder does not exist"),
        ]
        for path, why in cases:
            with self.subTest(path=path), Jackd() as jack:
                m = self.manager(path)
                t = self.play(jack, m)
                self.assertEqual(t.wait(), 2)
                m.expect("error /nsm/client/open -1 cannot open %s: %s" % (path, why))
                self.assertIn("synthscope: the session manager's path %s cannot be used: %s\n" % (path, why), t.text())
                self.assertEqual(os.listdir(outside), [])
                self.assertFalse(os.path.exists("/.patch"))

    def test_a_session_manager_over_a_unix_socket_is_refused_with_a_reason(self):
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1"],
                     env=dict(os.environ, NSM_URL="osc.unix:///tmp/synthscope-no-such-socket", DISPLAY=""))
        self.addCleanup(t.close)
        self.assertEqual(t.wait(), 2)
        self.assertIn("synthscope: cannot join the session: NSM_URL 'osc.unix:///tmp/synthscope-no-such-socket' is not "
                      "an OSC address over UDP, which NSM speaks\n", t.text())


if __name__ == "__main__":
    main()
