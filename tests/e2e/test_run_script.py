#!/usr/bin/python3
"""The README's run command as a user starts it: ./run.sh on a terminal sets
up, builds the programs (and no test), showing each file it compiles, and
then shows the output menu; ESC ends it with status 0 and the terminal as it
was. Run in fresh roots by scripts/fresh-root.sh (it builds into the source
tree's build/)."""

import os
import re
import unittest

from harness import OUTPUT_MENU, SOURCE, Terminal, main


PROGRESS = re.compile(r"^\[ *\d+%\] (Building|Linking) ")


class RunScript(unittest.TestCase):
    def test_run_sh_shows_the_menu_and_escape_ends_it(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        t = Terminal([os.path.join(SOURCE, "run.sh")], env=env)
        self.addCleanup(t.close)
        t.expect(OUTPUT_MENU, timeout=900)  # a fresh machine builds first
        progress, menu, _ = t.text().partition(OUTPUT_MENU)
        lines = progress.splitlines()
        self.assertTrue(all(PROGRESS.match(line) for line in lines), progress)
        self.assertFalse(any("test" in line for line in lines), "a test was built: " + progress)
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)
        self.assertTrue(t.text().endswith(OUTPUT_MENU))
        self.assertEqual(t.stty(), t.before)


if __name__ == "__main__":
    main()
