"""The sound does not hang on the window: the live program with no display,
its OSC1 turned to noise by keys, records the very samples that the offline
renderer makes for the same keys at the same block boundaries, noise and
all (the draws that the scope's pass takes from the random source are taken
whether or not a picture is drawn)."""

import os
import subprocess
import tempfile
import unittest
import wave

from harness import BLOCK_FRAMES, HELP, RATE, RENDER, SYNTHSCOPE, WAV_HEADER_BYTES, Terminal, main, wait_for


def left_channel(path):
    with wave.open(path) as w:
        return memoryview(w.readframes(w.getnframes())).cast("h")[::2].tolist()


def steps_for(placed, total):
    """The renderer's steps: each key pressed at its frame, `total` frames in all."""
    steps, at = [], 0
    for frame, key in placed:
        if frame > at:
            steps.append(":%d" % (frame - at))
        steps.append("%s:0" % key)
        at = frame
    return steps + [":%d" % (total - at)]


def first_difference(a, b, start=0):
    for i in range(start, min(len(a), len(b))):
        if a[i] != b[i]:
            return i
    return None


class SameSound(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def render(self, steps):
        path = os.path.join(self.dir.name, "render.wav")
        subprocess.run([RENDER, path] + steps, check=True, stdout=subprocess.DEVNULL)
        return left_channel(path)

    def test_recording_without_a_display_is_the_renderers_noise(self):
        take = os.path.join(self.dir.name, "take.wav")
        keys = "+++++"  # OSC1: sine, ramp, shifted ramp, pulse, noise
        t = Terminal([SYNTHSCOPE, "--output", "none", "--driver", "1", "--record", take],
                     env=dict(os.environ, DISPLAY=""))
        self.addCleanup(t.close)
        t.expect(HELP)
        # Frames in the take so far: the writer makes the file's header true
        # after each write, so its size counts them.
        def frames():
            return max(0, os.path.getsize(take) - WAV_HEADER_BYTES) // 4 if os.path.exists(take) else 0
        wait_for(lambda: frames() >= 4 * BLOCK_FRAMES, 30, "four blocks of the sine in the take")
        pos = len(t.text())
        t.send(keys)
        for _ in keys:  # a read-out for each key: all five were taken
            pos = t.expect("Note [58]", start=pos)
        keyed = frames()
        wait_for(lambda: frames() >= keyed + RATE, 30, "a second of noise in the take")
        t.send(b"\x1b")
        self.assertEqual(t.wait(), 0)
        recorded = left_channel(take)
        total = len(recorded) - len(recorded) % BLOCK_FRAMES
        self.assertGreater(total, 4 * BLOCK_FRAMES)

        # Each key took effect at a block boundary: found where the render
        # without it first parts from the recording.
        placed = []  # (frame, key)
        for i, key in enumerate(keys):
            at = placed[-1][0] if placed else 0
            differs = first_difference(self.render(steps_for(placed, total)), recorded, at)
            self.assertIsNotNone(differs, "key %d of %r made no difference" % (i + 1, keys))
            placed.append((differs - differs % BLOCK_FRAMES, key))

        steps = steps_for(placed, total)
        rendered = self.render(steps)
        print("keys at frames %s; %d frames compared" % ([f for f, _ in placed], total))
        self.assertEqual(first_difference(rendered, recorded[:total]), None, steps)
        self.assertGreater(len(set(recorded[placed[-1][0]:total])), 10, "no noise was played")


if __name__ == "__main__":
    main()
