"""The factory bank as a player meets it: --list-patches lists its sounds
with their descriptions and the player's own; --patch NAME starts from a
bank sound (a file of that name in the current folder still wins) and a
name no sound has is refused in one line; Ctrl+S never writes the bank but
keeps the changed sound as a new file; and --patch FILE that is not there
yet starts from the start sound and is made by the first Ctrl+S, while a
folder, a FIFO or a missing folder is refused."""

import glob
import os
import re
import subprocess
import tempfile
import unittest

from harness import RENDER, SOURCE, SYNTHSCOPE, Terminal, main

SILENT = ["--output", "none", "--driver", "1"]
HELP_END = "(foireuxmaismarche)\n"
BANK = os.path.join(SOURCE, "share", "patches")
READOUT = re.compile(r"Note \[-?\d+\] -> \[[^]]*\]\n(?:Freq \[[^]]*\] Ampl \[[^]]*\] Phase \[[^]]*\] - .*\n){5}")


def bank():
    """Each bank sound's name and description, as its file has them."""
    sounds = {}
    for path in sorted(glob.glob(os.path.join(BANK, "*.patch"))):
        with open(path) as f:
            comments = [line[1:].strip() for line in f.read().splitlines()[1:] if line.startswith("#")]
        sounds[os.path.basename(path)[:-len(".patch")]] = comments[0]
    return sounds


def settings_only(readout):
    """A read-out without what the sound played (OSC1's frequency, the
    effective fields), which depends on when it is printed."""
    return re.sub(r" - .*", "", re.sub(r"-> \[[^]]*\]", "", readout))


class Bank(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.env = dict(os.environ, DISPLAY="", XDG_CONFIG_HOME=self.path("config"),
                        XDG_DATA_HOME=self.path("data"))
        self.own = self.path("data/synthscope/patches")

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def run_program(self, *args, cwd=None):
        r = subprocess.run([SYNTHSCOPE] + list(args), env=self.env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=30, cwd=cwd)
        return r.returncode, r.stdout, r.stderr

    def play(self, keys, *options):
        """The program on a terminal with the silent output: the keys typed
        one read-out at a time, then ESC; (status, what it printed)."""
        t = Terminal([SYNTHSCOPE] + SILENT + list(options), env=self.env)
        self.addCleanup(t.close)
        at = t.expect(HELP_END)
        for key in keys:
            t.send(key)
            at = t.expect("Note [", start=at)
        t.send(b"\x1b")
        return t.wait(), t.text()

    def test_list_patches_shows_every_bank_sound_and_the_players_own(self):
        os.makedirs(self.own)
        with open(os.path.join(self.own, "sound-001.patch"), "w") as f:
            f.write("synthscope patch 1\n# my first \x1b[31mown\n")
        status, out, err = self.run_program("--list-patches")
        self.assertEqual((status, err), (0, ""))
        listed = dict(re.findall(r"^  (\S+) +(.+)$", out.split("Your sounds")[0], re.M))
        self.assertEqual(listed, bank())
        self.assertGreaterEqual(len(listed), 22)
        self.assertIn("The factory sounds (%s), for --patch NAME:\n" % BANK, out)
        self.assertTrue(out.endswith("Your sounds (%s), kept by Ctrl+S:\n  sound-001  my first \\x1b[31mown\n"
                                     % self.own), out)

        self.env["XDG_DATA_HOME"] = self.path("new")  # the player's folder not made yet
        status, out, _ = self.run_program("--list-patches")
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith("Your sounds (%s), kept by Ctrl+S:\n  none yet\n"
                                     % self.path("new/synthscope/patches")), out)

    def test_patch_name_starts_from_the_bank_sound_and_ctrl_s_keeps_a_new_file(self):
        name = sorted(bank())[0]
        bank_file = os.path.join(BANK, name + ".patch")
        with open(bank_file, "rb") as f:
            before = f.read()
        by_name = self.play(["a", "\x13"], "--patch", name)
        by_path = self.play(["a"], "--patch", bank_file)
        self.assertEqual((by_name[0], by_path[0]), (0, 0), by_name[1] + by_path[1])
        # The patch's read-out at start, then the note key's (Ctrl+S prints one too).
        self.assertEqual([settings_only(r) for r in READOUT.findall(by_name[1])][:2],
                         [settings_only(r) for r in READOUT.findall(by_path[1])])
        self.assertEqual(len(READOUT.findall(by_path[1])), 2)
        saved = os.path.join(self.own, "sound-001.patch")
        self.assertIn("Saved the sound to %s\n" % saved, by_name[1])
        with open(bank_file, "rb") as f:
            self.assertEqual(f.read(), before)
        # The sound kept renders as the bank's with the note a semitone up.
        renders = []
        for args in (["--patch", saved, ":4410"], ["--patch", bank_file, "a:4410"]):
            subprocess.run([RENDER, args[0], args[1], self.path("out.wav"), args[2]], check=True,
                           stdout=subprocess.DEVNULL)
            with open(self.path("out.wav"), "rb") as f:
                renders.append(f.read())
        self.assertEqual(renders[0], renders[1])

    def test_page_down_and_page_up_step_through_the_bank_then_the_players_own(self):
        sounds = bank()
        names = sorted(sounds)
        os.makedirs(self.own)
        with open(os.path.join(BANK, names[0] + ".patch")) as f:
            mine = f.read().replace("\nnote = ", "\nnote = 1", 1)  # a note of its own: 1 before the bank's
        with open(os.path.join(self.own, "mine.patch"), "w") as f:
            f.write(mine)
        down, up, save = "\x1b[6~", "\x1b[5~", "\x13"
        # From the start sound: the first, the second, back to the first,
        # back past it to the player's own (kept there with the gate on), then
        # the bank's last.
        status, text = self.play([down, down, up, up, save, up], "--gate", "on")
        self.assertEqual(status, 0, text)
        count = len(names) + 1
        steps = [(1, names[0]), (2, names[1]), (1, names[0]), (count, "mine"), (count - 1, names[-1])]
        said = re.findall(r"Sound (\d+) of (\d+): (\S+) \((factory|yours)\)(?:: (.*))?\n", text)
        self.assertEqual([(int(n), int(total), name) for n, total, name, _, _ in said],
                         [(n, count, name) for n, name in steps])
        for (_, name), (_, _, _, whose, about) in zip(steps, said):
            self.assertEqual(whose, "yours" if name == "mine" else "factory")
            self.assertEqual(about, sounds[names[0] if name == "mine" else name])  # mine: a copy of the first
        # Each read-out after a step shows the note of the sound loaded.
        notes = [int(n) for n in re.findall(r"Note \[(-?\d+)\]", text)]
        def note_of(name):
            path = os.path.join(self.own if name == "mine" else BANK, name + ".patch")
            with open(path) as f:
                return int(re.search(r"^note = (-?\d+)$", f.read(), re.M).group(1))
        self.assertEqual([notes[i] for i in (0, 1, 2, 3, 5)], [note_of(name) for _, name in steps])
        # Ctrl+S kept the player's own sound in its own file, the gate as
        # the player had it; the bank's files are never written.
        self.assertIn("Saved the sound to %s\n" % os.path.join(self.own, "mine.patch"), text)
        with open(os.path.join(self.own, "mine.patch")) as f:
            kept = f.read()
        self.assertIn("\ngate = 1\n", kept)
        self.assertEqual(re.sub(r"\ngate = \d\n", "", kept.split("\n", 1)[1]),  # Ctrl+S writes no description
                         re.sub(r"\ngate = \d\n", "", mine.split("\n", 2)[2]))
        self.assertEqual(os.listdir(self.own), ["mine.patch"])

    def test_a_file_here_wins_over_a_bank_sound_of_its_name(self):
        name = sorted(bank())[0]
        with open(self.path(name), "w") as f:
            f.write("synthscope patch 1\nnote = forty\n")
        status, _, err = self.run_program(*SILENT, "--patch", name, cwd=self.dir.name)
        self.assertEqual(status, 2)
        self.assertEqual(err, "synthscope: %s:2: note: 'forty' is not a whole number\n" % name)

    def test_the_renderer_takes_a_sounds_name_as_the_program_does(self):
        name = sorted(bank())[-1]
        takes = {}
        for given in (name, os.path.join(BANK, name + ".patch")):
            out = self.path("%d.wav" % len(takes))
            subprocess.run([RENDER, "--patch", given, out, "w:4096"], check=True, env=self.env,
                           stdout=subprocess.DEVNULL, cwd=self.dir.name)
            with open(out, "rb") as f:
                takes[given] = f.read()
        self.assertEqual(len(set(takes.values())), 1)
        r = subprocess.run([RENDER, "--patch", "no-such-sound", self.path("x.wav"), ":10"], env=self.env,
                           capture_output=True, text=True, cwd=self.dir.name)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr, "synthscope-render: no sound named 'no-such-sound' (synthscope --list-patches "
                                   "lists the sounds and their names)\n")
        self.assertFalse(os.path.exists(self.path("x.wav")))

    def test_a_name_no_sound_has_is_refused_in_one_line(self):
        for name in ("no-such-sound", "bad\x1b[2Jname"):
            status, out, err = self.run_program(*SILENT, "--patch", name)
            self.assertEqual(status, 2)
            self.assertEqual(err, "synthscope: no sound named '%s' (synthscope --list-patches lists the sounds "
                                  "and their names)\n" % name.replace("\x1b", "\\x1b"))
            self.assertNotIn("Output Type", out)

    def test_a_new_patch_file_starts_from_the_start_and_the_first_ctrl_s_makes_it(self):
        new = self.path("new.patch")
        t = Terminal([SYNTHSCOPE] + SILENT + ["--patch", new], env=self.env)
        self.addCleanup(t.close)
        at = t.expect(HELP_END)
        self.assertFalse(os.path.exists(new))
        for key in "eee":
            t.send(key)
            at = t.expect("Note [", start=at)
        self.assertEqual(t.text().count("Note ["), 3)  # one a key: no patch's read-out at start
        t.send(b"\x13")
        at = t.expect("Saved the sound to %s\n" % new, start=at)
        t.send(b"a\x13")
        t.expect("Saved the sound to %s\n" % new, start=at)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0, t.text())
        self.assertEqual(os.stat(new).st_mode & 0o777, 0o666 & ~_umask())
        renders = []
        for args in (["--patch", new, ":4410"], ["eeea:4410"]):
            subprocess.run([RENDER] + args[:-1] + [self.path("out.wav"), args[-1]], check=True,
                           stdout=subprocess.DEVNULL)
            with open(self.path("out.wav"), "rb") as f:
                renders.append(f.read())
        self.assertEqual(renders[0], renders[1])

    def test_what_cannot_be_a_new_patch_is_refused_in_one_line(self):
        os.mkdir(self.path("folder"))
        os.mkfifo(self.path("fifo.patch"))
        with open(self.path("plain"), "w") as f:
            f.write("x")
        cases = (
            (self.path("folder"), "%s: Is a directory" % self.path("folder")),
            (self.path("fifo.patch"), "%s: a FIFO, not a regular file" % self.path("fifo.patch")),
            (self.path("no/such/new.patch"), "%s: cannot be made: %s: No such file or directory"
             % (self.path("no/such/new.patch"), self.path("no/such"))),
            (self.path("plain/new.patch"), "%s: Not a directory" % self.path("plain/new.patch")),
        )
        for given, why in cases:
            with self.subTest(given=given):
                status, out, err = self.run_program(*SILENT, "--patch", given)
                self.assertEqual((status, err), (2, "synthscope: %s\n" % why))
                self.assertNotIn("Output Type", out)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["fifo.patch", "folder", "plain"])


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


if __name__ == "__main__":
    main()
