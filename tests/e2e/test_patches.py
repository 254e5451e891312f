"""Sounds kept and keyboards of every layout, as a user meets them: Ctrl+S
saves a patch that the renderer plays back sample for sample, Ctrl+N goes
back to the start, --patch starts from a file and says what is wrong with
a bad one, --keys lays the keys out by place, and the config file holds
defaults that the command line overrides."""

import os
import re
import subprocess
import tempfile
import unittest
import wave

from harness import HELP, OUTPUT_MENU, RENDER, SYNTHSCOPE, Terminal, keys_set, main

# A player's keys, by their place on an AZERTY keyboard, and the same places
# on the other layouts: every row, the notes, a counter and the keypad.
PLACES = {
    "azerty": "aazeerrttyuuiioopq sdfghjklmwxcvbn,;+7",
    "qwerty": "qqweerrttyuuiioopa sdfghjkl;zxcvbnm,+7",
    "qwertz": "qqweerrttzuuiioopa sdfghjkl\u00f6yxcvbnm,+7",
}
class Patches(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.env = dict(os.environ, DISPLAY="", XDG_CONFIG_HOME=os.path.join(self.dir.name, "config"),
                        XDG_DATA_HOME=os.path.join(self.dir.name, "data"))

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def play(self, keys, *options):
        """The program on a terminal with the silent output, `keys` typed one
        read-out at a time, then ESC; (status, what it printed)."""
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1"] + list(options), env=self.env)
        self.addCleanup(t.close)
        at = t.expect("[PAGE UP/DOWN] ")  # the help's last line, on every layout
        for key in keys:
            t.send(key.encode())
            at = t.expect("Note [", start=at)
        t.send(b"\x1b")
        return t.wait(), t.text()

    def render(self, name, *args):
        out = self.path(name)
        subprocess.run([RENDER] + list(args[:-1]) + [out] + list(args[-1:]), check=True, stdout=subprocess.DEVNULL)
        with wave.open(out) as w:
            return w.readframes(w.getnframes())

    def test_the_same_places_give_the_same_sound_on_every_layout(self):
        seen = {}
        for layout, keys in PLACES.items():
            status, text = self.play(keys, "--keys", layout)
            self.assertEqual(status, 0, text)
            seen[layout] = keys_set(text)
            self.assertEqual(len(seen[layout]), len(keys), text)
        self.assertEqual(seen["qwerty"], seen["azerty"])
        self.assertEqual(seen["qwertz"], seen["azerty"])

    def test_help_lines_show_the_layouts_keys_in_english_and_none_given_is_todays(self):
        english = {
            "qwerty": "[qaws edrftg yhujik olp; our] raise and lower the settings\n"
                      "[+-] OSC1's waveform [7894] the waveforms of LFO1 to LFO4\n"
                      "[zxcvbnm,] play the notes\n"
                      "[^G] gate on/off [SPACE] silence\n"
                      "[PAGE UP/DOWN] the previous / next sound\n",
            "qwertz": "[qaws edrftg zhujik olp\u00f6 our] raise and lower the settings\n"
                      "[+-] OSC1's waveform [7894] the waveforms of LFO1 to LFO4\n"
                      "[yxcvbnm,] play the notes\n"
                      "[^G] gate on/off [SPACE] silence\n"
                      "[PAGE UP/DOWN] the previous / next sound\n",
        }
        for layout, lines in english.items():
            with self.subTest(layout=layout):
                _, text = self.play("", "--keys", layout)
                self.assertIn(lines, text.replace("\r\n", "\n"))
                self.assertNotIn("foireux", text)
        _, text = self.play("")
        self.assertIn(HELP, text)
        _, text = self.play("", "--keys", "azerty")
        self.assertIn(HELP, text)

    def test_a_sound_saved_with_ctrl_s_renders_as_its_keys_do(self):
        keys = "+eeeffttthhhuukk4oo"
        status, text = self.play(list(keys) + ["\x13"])
        self.assertEqual(status, 0, text)
        saved = re.search(r"Saved the sound to (.+)\n", text)
        self.assertIsNotNone(saved, text)
        self.assertEqual(saved.group(1), self.env["XDG_DATA_HOME"] + "/synthscope/patches/sound-001.patch")
        from_patch = self.render("patch.wav", "--patch", saved.group(1), ":44100")
        from_keys = self.render("keys.wav", keys + ":44100")
        self.assertEqual(from_patch, from_keys)
        self.assertNotEqual(from_keys, self.render("start.wav", ":44100"))

        # Started from that patch, Ctrl+S writes to it again; Ctrl+N goes back to the start.
        status, text = self.play(["a", "\x13", "\x0e"], "--patch", saved.group(1))
        self.assertEqual(status, 0, text)
        self.assertIn("Saved the sound to %s\n" % saved.group(1), text)
        with open(saved.group(1)) as f:
            self.assertIn("note = 59\n", f.read())
        self.assertEqual(len(keys_set(text)), 4)  # the patch's own read-out first, then one a key
        self.assertEqual(keys_set(text)[-1], keys_set(self.play(" ")[1])[-1])  # as a fresh start
        # OSC1 starts the next block from the start note's frequency, played or not yet.
        self.assertEqual(re.findall(r"Note \[(-?\d+)\] -> \[([^]]*)\]", text)[-1], ("58", "440.000000"))

    def test_a_save_that_fails_says_so_and_plays_on(self):
        self.env["XDG_DATA_HOME"] = "/proc/synthscope-cannot-be-here"
        status, text = self.play(["\x13", "w"])
        self.assertEqual(status, 0)
        self.assertRegex(text, r"synthscope: cannot save the sound to /proc/synthscope-cannot-be-here/synthscope/"
                               r"patches: /proc/synthscope-cannot-be-here: [^\n]+\n")
        self.assertEqual(keys_set(text)[-1][0], "61")

    def test_a_bad_patch_is_named_before_anything_opens(self):
        bad = self.path("bad.patch")
        with open(bad, "w") as f:
            f.write("synthscope patch 1\nnote = sixty\n")
        for program in ([SYNTHSCOPE], [RENDER, self.path("o.wav"), ":10"]):
            r = subprocess.run(program[:1] + ["--patch", bad] + program[1:], env=self.env, capture_output=True,
                               text=True, stdin=subprocess.DEVNULL)
            self.assertEqual(r.returncode, 2)
            self.assertRegex(r.stderr, r"^synthscope(-render)?: %s:2: note: 'sixty' is not a whole number\n$" % bad)
            self.assertNotIn("Output Type", r.stdout)
            self.assertFalse(os.path.exists(self.path("o.wav")))

    def test_the_config_file_holds_defaults_the_command_line_overrides(self):
        config = "# mine\noutput = none\ndriver = 1\nkeys = qwerty\n"
        os.makedirs(self.env["XDG_CONFIG_HOME"] + "/synthscope")
        with open(self.env["XDG_CONFIG_HOME"] + "/synthscope/config", "w") as f:
            f.write(config)
        t = Terminal([SYNTHSCOPE], env=self.env)
        self.addCleanup(t.close)
        t.expect("[zxcvbnm,] play the notes")
        self.assertNotIn(OUTPUT_MENU, t.text())
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)
        _, text = self.play("", "--keys", "azerty")
        self.assertIn(HELP, text)

        with open(self.env["XDG_CONFIG_HOME"] + "/synthscope/config", "w") as f:
            f.write("keys = qwerty\nlayout = qwerty\n")
        r = subprocess.run([SYNTHSCOPE], env=self.env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr, "synthscope: %s/synthscope/config:2: unknown setting 'layout' (the settings are "
                                   "output, driver, keys, midi, patch, labels, gate, note-length and scale)\n"
                         % self.env["XDG_CONFIG_HOME"])


if __name__ == "__main__":
    main()
