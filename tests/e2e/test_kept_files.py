"""Files a person keeps, as the programs meet them: a patch or config that
is a FIFO or a device is refused in one line (never a hang, never the
memory filled); Ctrl+S and Tab write through symbolic and hard links, keep
a file's mode, leave a read-only or unreadable file alone and lose no
concurrent edit; two programs saving at once never take one name; --record
may not name the patch; and a file's control bytes reach the terminal
escaped."""

import fcntl
import os
import re
import resource
import stat
import subprocess
import tempfile
import threading

from harness import RENDER, SOURCE, SYNTHSCOPE, Terminal, WithDisplay, main, wait_for

SILENT = ["--output", "none", "--driver", "1"]
HELP_END = "(foireuxmaismarche)\n"
with open(os.path.join(SOURCE, "tests", "data", "start.patch")) as _f:
    START_PATCH = _f.read()


def bounded_memory():
    """An old program that reads /dev/zero for ever stops at 512 MiB of heap,
    not the machine's memory."""
    resource.setrlimit(resource.RLIMIT_DATA, (512 << 20, 512 << 20))


class KeptFiles(WithDisplay):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.env = dict(os.environ, DISPLAY="", XDG_CONFIG_HOME=self.path("config"),
                        XDG_DATA_HOME=self.path("data"))
        self.env.pop("SDL_VIDEODRIVER", None)
        self.config = self.path("config/synthscope/config")
        os.makedirs(os.path.dirname(self.config))

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, text, mode=None):
        with open(self.path(name), "w", newline="") as f:
            f.write(text)
        if mode is not None:
            os.chmod(self.path(name), mode)
        return self.path(name)

    def run_program(self, argv, timeout=30):
        """A program that must end by itself: (status, stdout, stderr); a
        program still running after `timeout` fails the test."""
        try:
            r = subprocess.run(argv, env=self.env, capture_output=True, stdin=subprocess.DEVNULL, timeout=timeout,
                               preexec_fn=bounded_memory)
        except subprocess.TimeoutExpired:
            self.fail("%s still ran after %d s" % (argv, timeout))
        return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")

    def terminal(self, *options, display=False, prefix=()):
        if display:
            self.env["DISPLAY"] = self.xvfb.display
        t = Terminal(list(prefix) + [SYNTHSCOPE] + SILENT + list(options), env=self.env)
        self.addCleanup(t.close)
        t.expect(HELP_END, timeout=30)
        return t

    def keys(self, t, keys, each="Note [", timeout=60):
        """Sends `keys` and waits for `each` once more per key."""
        before = t.text().count(each)
        t.send(keys)
        wait_for(lambda: t.text().count(each) >= before + len(keys), timeout, "%d x %r" % (len(keys), each))

    def end(self, t):
        t.send(b"\x1b")
        self.assertEqual(t.wait(30), 0, t.text())
        return t.text()

    def test_a_fifo_or_device_as_the_patch_is_refused_in_one_line(self):
        os.mkfifo(self.path("fifo.patch"))
        for source, why in ((self.path("fifo.patch"), "a FIFO, not a regular file"),
                            ("/dev/zero", "a device, not a regular file"),
                            ("/dev/urandom", "a device, not a regular file")):
            for program in ([SYNTHSCOPE] + SILENT, [RENDER, self.path("o.wav"), ":10"]):
                with self.subTest(source=source, program=os.path.basename(program[0])):
                    status, _, err = self.run_program(program[:1] + ["--patch", source] + program[1:])
                    self.assertEqual(status, 2, err)
                    self.assertEqual(err, "%s: %s: %s\n" % (os.path.basename(program[0]), source, why))
                    self.assertFalse(os.path.exists(self.path("o.wav")))

    def test_a_config_that_is_no_regular_file_is_refused_even_for_version(self):
        os.mkfifo(self.path("fifo"))
        os.mkdir(self.path("folder"))
        for source, why in ((self.path("fifo"), "a FIFO, not a regular file"),
                            ("/dev/zero", "a device, not a regular file"),
                            (self.path("folder"), "Is a directory")):
            with self.subTest(source=source):
                if os.path.lexists(self.config):
                    os.unlink(self.config)
                os.symlink(source, self.config)
                status, out, err = self.run_program([SYNTHSCOPE, "--version"])
                self.assertEqual(status, 2, out + err)
                self.assertEqual(err, "synthscope: %s: %s\n" % (self.config, why))

    def test_a_config_with_cr_line_ends_and_comments_after_values_is_read(self):
        self.write("config/synthscope/config", "# mine\routput = none   # silent\rdriver = 1\rkeys = qwerty # laptop\r")
        t = Terminal([SYNTHSCOPE], env=self.env)
        self.addCleanup(t.close)
        t.expect("[zxcvbnm,] play the notes", timeout=30)
        self.end(t)

    def test_ctrl_s_writes_through_links_and_keeps_the_mode_or_leaves_the_file(self):
        old = START_PATCH
        # name started from, the file to look at, its mode, whether it takes the sound, and the line said.
        cases = [
            ("symlink", "target.patch", 0o644, True, None),
            ("hard", "other-name.patch", 0o644, True, None),
            ("private", "private", 0o600, True, None),
            ("read-only", "read-only", 0o444, False, "the file is read-only: left as it is"),
        ]
        for name, looked_at, mode, saved, said in cases:
            with self.subTest(case=name):
                self.write(looked_at, old, mode)
                if name == "symlink":
                    os.symlink(looked_at, self.path(name))
                elif name == "hard":
                    os.link(self.path(looked_at), self.path(name))
                t = self.terminal("--patch", self.path(name))
                self.keys(t, b"a")  # note 59
                self.keys(t, b"\x13")
                text = self.end(t)
                with open(self.path(looked_at)) as f:
                    self.assertEqual("note = 59\n" in f.read(), saved)
                self.assertEqual(stat.S_IMODE(os.stat(self.path(looked_at)).st_mode), mode)
                if name == "symlink":
                    self.assertTrue(os.path.islink(self.path(name)))
                if name == "hard":
                    self.assertEqual(os.stat(self.path(name)).st_nlink, 2)
                    self.assertTrue(os.path.samefile(self.path(name), self.path(looked_at)))
                if said:
                    self.assertIn("synthscope: cannot save the sound to %s: %s\n" % (self.path(name), said), text)
                else:
                    self.assertIn("Saved the sound to %s\n" % self.path(name), text)

    def test_two_programs_saving_at_once_never_take_one_name(self):
        saves = 200
        programs = [self.terminal(), self.terminal()]
        threads = [threading.Thread(target=self.keys, args=(t, b"\x13" * saves, "Saved the sound to ", 300))
                   for t in programs]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        said = []
        for t in programs:
            said += re.findall(r"Saved the sound to (.+)\n", self.end(t))
        self.assertEqual(len(said), 2 * saves)
        self.assertEqual(len(set(said)), 2 * saves)
        self.assertEqual(len(os.listdir(self.path("data/synthscope/patches"))), 2 * saves)

    def test_record_may_not_name_the_patch_and_a_dangling_link_is_checked_at_its_target(self):
        patch = self.path("sound.patch")
        os.symlink("sound.patch", self.path("take.wav"))
        os.symlink(self.path("no-folder/take.wav"), self.path("dangling.wav"))
        cases = [
            (patch, "synthscope: cannot record to %s: it is the patch file, which the recording would overwrite\n"
             % patch),
            (self.path("take.wav"), "synthscope: cannot record to %s: it is the patch file, which the recording "
             "would overwrite\n" % self.path("take.wav")),
            (self.path("dangling.wav"), "synthscope: cannot record to %s: No such file or directory\n"
             % self.path("dangling.wav")),
        ]
        for record, said in cases:
            with self.subTest(record=record):
                self.write("sound.patch", START_PATCH)
                status, out, err = self.run_program([SYNTHSCOPE] + SILENT + ["--record", record, "--patch", patch])
                self.assertEqual(status, 2, out + err)
                self.assertEqual(err, said)
                self.assertNotIn("Note [", out)
                with open(patch) as f:
                    self.assertEqual(f.read(), START_PATCH)

    def test_control_bytes_from_a_file_reach_the_terminal_escaped(self):
        bad = self.write("bad\x1b[2J.patch", "synthscope patch 1\nnote = \x1b[31mred\n")
        shown = self.path("bad\\x1b[2J.patch")
        for program in ([SYNTHSCOPE] + SILENT, [RENDER, self.path("o.wav"), ":10"]):
            with self.subTest(program=os.path.basename(program[0])):
                status, _, err = self.run_program(program[:1] + ["--patch", bad] + program[1:])
                self.assertEqual(status, 2)
                self.assertNotIn("\x1b", err)
                self.assertEqual(err, "%s: %s:2: note: '\\x1b[31mred' is not a whole number\n"
                                 % (os.path.basename(program[0]), shown))
        self.write("config/synthscope/config", "keys = \x1b]0;pwned\x07\n")
        status, _, err = self.run_program([SYNTHSCOPE, "--version"])
        self.assertEqual(status, 2)
        self.assertEqual(err, "synthscope: %s:1: no keyboard layout '\\x1b]0;pwned\\x07' (the layouts are azerty, "
                              "qwerty or qwertz)\n" % self.config)

    def test_tab_keeps_the_labels_in_the_config_without_losing_what_a_person_kept(self):
        mine = "# my settings\r\nkeys = azerty\r\n\r\n# off for now\r\nlabels = off\r\n"
        ours = mine.replace("labels = off", "labels = on")
        # what the config is, its mode, what it must hold after Tab, and the line said.
        cases = [
            ("symlink", 0o644, ours, None),
            ("private", 0o600, ours, None),
            ("read-only", 0o444, mine, "the file is read-only: left as it is"),
            ("unreadable", 0o000, mine, "the file cannot be read (Permission denied): left as it is"),
        ]
        for name, mode, after, said in cases:
            with self.subTest(case=name):
                target = self.write("dotfiles-" + name, mine, mode)
                if os.path.lexists(self.config):
                    os.unlink(self.config)
                if name == "symlink":
                    os.symlink(target, self.config)
                else:
                    os.rename(target, self.config)
                    target = self.config
                t = self.terminal(display=True)
                self.keys(t, b"\t")
                text = self.end(t)
                os.chmod(target, 0o600)  # to read it here, as any user
                with open(target, newline="") as f:
                    self.assertEqual(f.read(), after)
                os.chmod(target, mode)
                self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), mode)
                if name == "symlink":
                    self.assertTrue(os.path.islink(self.config))
                if said:
                    self.assertIn("synthscope: cannot keep the labels' state in %s: %s\n" % (self.config, said), text)

    def test_an_edit_made_while_tab_writes_the_config_is_never_lost(self):
        edits = 200
        self.write("config/synthscope/config", "# edits\n")
        t = self.terminal(display=True)

        def edit():
            """Another writer that takes the config's lock, as a tool should:
            each edit adds a line, read and written under flock."""
            for n in range(edits):
                while True:
                    with open(self.config, "r+") as f:
                        fcntl.flock(f, fcntl.LOCK_EX)
                        if os.fstat(f.fileno()).st_ino != os.stat(self.config).st_ino:
                            continue  # replaced while we waited: take the new one
                        text = f.read() + "# edit %d\n" % n
                        with open(self.config + ".edit", "w") as new:
                            new.write(text)
                        os.rename(self.config + ".edit", self.config)
                        break

        editor = threading.Thread(target=edit)
        editor.start()
        for _ in range(edits // 10):
            self.keys(t, b"\t" * 10)
        editor.join()
        self.end(t)
        with open(self.config) as f:
            lines = f.read().splitlines()
        self.assertEqual([n for n in range(edits) if "# edit %d" % n not in lines], [])
        self.assertEqual(lines.count("labels = off"), 1)  # Tab pressed an even number of times


if __name__ == "__main__":
    main()
