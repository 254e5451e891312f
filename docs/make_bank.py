#!/usr/bin/python3
"""Makes the factory bank (share/patches/NAME.patch) by playing each sound:
its keys are typed into the program on the silent output and Ctrl+S keeps
the sound, whose description then goes in as the file's first comment
line. Each is rendered for a second and its peak and RMS printed, with the
digest the tests keep (tests/data/factory_bank.sha256, written with
--digests); --pictures makes the README's pictures of a few
(docs/bank-NAME.png) as docs/make_picture.py makes docs/scope.png; --table
prints the README's table. Run from the project root after building:

    docs/make_bank.py [--digests] [--pictures] [--table]

Keys are the AZERTY places (README: Keys); "+" steps OSC1's waveform (1
sine, 2 ramp, 3 shifted ramp, 4 pulse, 5 noise), "7 8 9 4" those of LFO1 to
LFO4, and the numbers below count presses.
"""

import array
import hashlib
import math
import os
import re
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_picture import bmp_to_rows, write_png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build", "synthscope")
RENDER = os.path.join(ROOT, "build", "synthscope-render")
BANK = os.path.join(ROOT, "share", "patches")
DIGESTS = os.path.join(ROOT, "tests", "data", "factory_bank.sha256")
FRAMES = 44100

# name, description, keys (the bank holds these in this order of thought,
# the files in the order of their names).
SOUNDS = [
    ("start-pulse", "the three-level pulse at 440 Hz, as the program starts", ""),
    ("plain-sine", "OSC1 alone as a sine at 440 Hz, the plainest tone", "+"),
    ("tremolo", "a sine whose level LFO1 swings by half, five times a second", "+" + "e" * 10 + "f" * 50),
    ("slow-swell", "a sine swelling from nothing to twice its level and back every two seconds", "+e"),
    ("wobble-bass", "a low pulse at 110 Hz, its level wobbled three times a second",
     "q" * 24 + "e" * 6 + "f" * 20),
    ("vibrato-pulse", "the pulse with a light vibrato: LFO2 at 5.5 Hz, 2 % either way", "t" * 55 + "h" * 98),
    ("siren", "a sine swept from 264 to 616 Hz and back every 2.5 seconds by LFO2", "+" + "t" * 4 + "h" * 60),
    ("rising-zaps", "a high pulse swept up from 350 to 1140 Hz twice a second: LFO2 as a ramp",
     "n" + "88" + "t" * 60 + "h" * 70),
    ("phase-sweep", "the pulse's phase swept by LFO3 over two cycles once a second: a slow shimmer", "u"),
    ("phase-growl", "a pulse at 220 Hz growling: its phase shaken by LFO3 at 40 Hz", "q" * 12 + "u" * 40 + "k" * 80),
    ("metal-chime", "a sine at 880 Hz whose phase LFO3 swings at 97 Hz: inharmonic, metallic",
     "+n" + "u" * 97),
    ("red-pair", "the two red modulators together: LFO3 on the phase and LFO4 on the pitch",
     "u" * 3 + "k" * 50 + "oo" + "m" * 90),
    ("compound-vibrato", "LFO2 and LFO4 both on the pitch, compounding: a vibrato on a slow bend",
     "+" + "t" * 50 + "h" * 98 + "o" + "m" * 95),
    ("octave-steps", "LFO4 as a pulse on the pitch: the note, its octave and a stall, four times a second",
     "4444" + "oooo"),
    ("two-tone-alarm", "two tones a fourth apart, twice a second: LFO4 as a shallow pulse",
     "+n" + "4444" + "oo" + "m" * 75),
    ("ring-tone", "a sine whose level LFO1 shakes at 50 Hz: a ring-modulated clang", "+" + "e" * 100),
    ("rhythm-gate", "the pulse chopped in a three-level rhythm by LFO1 as a pulse at 4 Hz", "7777" + "e" * 8),
    ("helicopter", "noise bursts chopped ten times a second by LFO1 as a pulse", "+++++" + "7777" + "e" * 20),
    ("noise-bursts", "OSC1 on noise at note 58: a burst every other draw, a dense hiss", "+++++"),
    ("crackle", "noise at a low note: a burst one draw in 300, like an old record", "+++++" + "q" * 20),
    ("noise-sweep", "noise whose bursts thin out and crowd in as LFO2 sweeps the note", "+++++" + "ttt" + "h" * 50),
    ("ramp-buzz", "OSC1 as a ramp at 220 Hz, one sweep over three cycles: a bright buzz at 73 Hz",
     "++" + "q" * 12 + "s" * 20),
    ("shifted-ramp-bass", "the shifted ramp at 110 Hz, one sweep over three cycles: a deep drone at 37 Hz",
     "+++" + "q" * 24 + "s" * 10),
    ("all-four", "all four modulators at once, the sound of the README's first picture",
     "eeee" + "f" * 50 + "ttt" + "h" * 80 + "uuu" + "k" * 70 + "oo444" + "m" * 90),
]

# The sounds the README shows, and how long each plays before its picture.
PICTURES = [("rhythm-gate", 11025), ("siren", 33075), ("metal-chime", 4410), ("noise-sweep", 33075)]


def make_patch(name, description, keys, tmp):
    env = dict(os.environ, DISPLAY="", XDG_DATA_HOME=os.path.join(tmp, "data"),
               XDG_CONFIG_HOME=os.path.join(tmp, "config"))
    done = subprocess.run([PROGRAM, "--output", "none", "--driver", "1"], input=(keys + "\x13").encode(),
                          capture_output=True, env=env, check=True)
    saved = re.search(rb"Saved the sound to (.+)\n", done.stdout).group(1).decode()
    with open(saved) as f:
        header, rest = f.read().split("\n", 1)
    os.remove(saved)
    with open(os.path.join(BANK, name + ".patch"), "w") as f:
        f.write(header + "\n# " + description + "\n" + rest)


def render(name, tmp, frames=FRAMES, bmp=None):
    out = os.path.join(tmp, "out.wav")
    args = [RENDER, "--patch", os.path.join(BANK, name + ".patch")] + (["--bmp", bmp] if bmp else [])
    subprocess.run(args + [out, ":%d" % frames], check=True, stdout=subprocess.DEVNULL)
    with wave.open(out) as w:
        return w.readframes(w.getnframes())


def measure(data):
    samples = array.array("h", data)
    peak = max(abs(v) for v in samples)
    rms = math.sqrt(sum(v * v for v in samples) / len(samples))
    left = samples[0::2]
    crossings = sum(1 for a, b in zip(left, left[1:]) if (a < 0) != (b < 0))
    return peak, rms, crossings


def main(argv):
    os.makedirs(BANK, exist_ok=True)
    digests = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, description, keys in SOUNDS:
            make_patch(name, description, keys, tmp)
        # Every sound of the bank, those made elsewhere too.
        for path in sorted(os.listdir(BANK)):
            name = path[:-len(".patch")]
            data = render(name, tmp)
            peak, rms, crossings = measure(data)
            digests.append("%s %s" % (hashlib.sha256(data).hexdigest(), name))
            print("%-18s peak %5d  rms %7.1f  sign changes %6d" % (name, peak, rms, crossings))
        if "--pictures" in argv:
            for name, frames in PICTURES:
                bmp = os.path.join(tmp, "bank.bmp")
                render(name, tmp, frames, bmp)
                width, height, rows = bmp_to_rows(bmp)
                write_png(os.path.join(ROOT, "docs", "bank-%s.png" % name), width, height, rows)
    if "--digests" in argv:
        with open(DIGESTS, "w") as f:
            f.write("# The factory bank's samples: for each sound, the SHA-256 of the sample data\n"
                    "# (16-bit little-endian stereo frames, no header) of\n"
                    "#   build/synthscope-render --patch share/patches/NAME.patch OUT.wav :%d\n"
                    "# then its name. Made with docs/make_bank.py --digests.\n" % FRAMES)
            f.write("".join(d + "\n" for d in sorted(digests, key=lambda d: d.split()[1])))
    if "--table" in argv:
        print("| sound | what it plays |\n|---|---|")
        for path in sorted(os.listdir(BANK)):
            with open(os.path.join(BANK, path)) as f:
                description = next(line for line in f if line.startswith("#"))[1:].strip()
            print("| `%s` | %s |" % (path[:-len(".patch")], description))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
