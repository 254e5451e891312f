#!/usr/bin/python3
"""Key-to-sound latency of the real synthscope, as a player feels it: the
program on a JACK server (dummy backend, realtime) at each period asked for,
its window open under Xvfb, the JACK output chosen on the command line.

    tests/e2e/latency.py [--periods 1024,256,128] [--presses 50] [--busy]

A JACK client of the tests' own, downstream of synthscope in the graph,
records its output and reads CLOCK_MONOTONIC as each cycle reaches it (not
JACK's frame times: JACK keeps CLOCK_MONOTONIC_RAW, and on a machine that
stalls its estimate is off by tens of milliseconds). Note keys go to the
program's terminal ('w' from the start patch, then 'c' and 'w' in turn),
each at a time.monotonic() (CLOCK_MONOTONIC) reading taken just before the
write, at a random moment in the period. The first level change of the
pulse that breaks the old pitch's rhythm is where the new note is heard (at
most a quarter of the new pitch's cycle, 0.5 ms, after its first frame);
from the key to when its cycle reached the graph's next client, plus its
place in the cycle, is key-to-graph, and with the playback latency JACK
reports for the device's ports added, key-to-sound. A press during which
the machine stood still (stall_witness.py) is counted, and the figures are
also given without such presses. --busy keeps another core busy meanwhile."""

import argparse
import bisect
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contextlib  # noqa: E402

from harness import HELP, RATE, SYNTHSCOPE, Burner, Jackd, Recording, Terminal, Xvfb, frame_time  # noqa: E402

KEYS = "wc"  # note 61 (523.25 Hz) and 65 (659.26 Hz): the pulse's rhythm changes at each
SPACING = (0.12, 0.2)  # seconds between presses: the new pitch settles, the moment in the period varies
LOOKBACK = 1500  # frames of the old pitch that give its rhythm


def transitions(samples):
    """Every level change of the pulse: (frame, (level before, level after))."""
    return [(i, (samples[i - 1], samples[i])) for i in range(1, len(samples)) if samples[i] != samples[i - 1]]


def first_off_rhythm(changes, frames, start):
    """The first level change from frame `start` on that does not fall where
    the old pitch would put it: each kind of change (rise to the top, fall
    from it, ...) recurs once a cycle, so each predicts its next from its
    spacing before `start`. None when nothing changed."""
    at = bisect.bisect_left(frames, start)
    before = changes[bisect.bisect_left(frames, start - LOOKBACK):at]
    heard = None
    for kind in {k for _, k in before}:
        seen = [f for f, k in before if k == kind]
        if len(seen) < 3:
            continue
        step = (seen[-1] - seen[0]) / (len(seen) - 1)
        last = seen[-1]
        for f, k in changes[at:]:
            if heard is not None and f >= heard:
                break
            if k != kind:
                continue
            if abs(f - (last + step)) > 1.5:
                heard = f
                break
            last = f
    return heard


def measure(t, jack, presses, stalls=None):
    """Presses note keys on the running program's terminal `t` and finds
    each in what reached `jack`'s graph. Returns a dict: "graph", the
    key-to-graph latencies in seconds (None for a press never heard);
    "stalled", for each press whether the machine stood still between the
    key and the sound; "playback", JACK's playback latency in seconds."""
    seconds = 1.0 + presses * SPACING[1] + 0.5
    recording = Recording(jack, seconds)
    time.sleep(1.0)  # connected and recording
    pressed = []
    for i in range(presses):
        time.sleep(random.uniform(*SPACING))
        pressed.append(time.monotonic())
        t.send(KEYS[i % len(KEYS)])
    samples, report = recording.finish()
    cycles = report["cycles"]
    times = [when for _, when in cycles]
    changes = transitions(samples)
    frames = [f for f, _ in changes]
    graph, stalled = [], []
    for key_time in pressed:
        # Cycles that reached the graph's next client before the key cannot hold the new note.
        c = bisect.bisect_left(times, key_time)
        heard = first_off_rhythm(changes, frames, cycles[c][0]) if c < len(cycles) else None
        if heard is None:
            graph.append(None)
            stalled.append(False)
            continue
        heard_time = frame_time(cycles, heard)
        graph.append(heard_time - key_time)
        stalled.append(bool(stalls and stalls.between(key_time, heard_time, longer_than=0.0015)[0]))
    return {"graph": graph, "stalled": stalled, "playback": report["playback_latency"] / RATE}


def percentile(values, p):
    """Nearest rank."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, -(-len(ordered) * p // 100) - 1))]


def summary(result):
    """Lines of figures in milliseconds: key-to-graph and key-to-sound, for
    every press and for those during which the machine did not stand still."""
    heard = [g for g in result["graph"] if g is not None]
    clean = [g for g, s in zip(result["graph"], result["stalled"]) if g is not None and not s]
    lines = []
    for name, values in (("all presses", heard), ("no machine stall", clean)):
        if not values:
            continue
        for what, extra in (("key-to-graph", 0.0), ("key-to-sound", result["playback"])):
            ms = [1000 * (v + extra) for v in values]
            lines.append("  %-17s %-13s n %3d  median %6.2f ms  p99 %6.2f ms  worst %6.2f ms"
                         % (name, what, len(ms), percentile(ms, 50), percentile(ms, 99), max(ms)))
    return lines


def run(period, presses, busy):
    """The program at one period: measure()'s result, with "window" (it was
    open) and "status" (what ESC ended it with)."""
    with Xvfb() as x, Jackd(period=period, realtime=True) as jack:
        env = dict(jack.env, DISPLAY=x.display)
        env.pop("SDL_VIDEODRIVER", None)
        t = Terminal([SYNTHSCOPE, "--output", "jack", "--driver", "system"], env=env)
        try:
            t.expect(HELP)
            time.sleep(1.0)
            with Burner() if busy else contextlib.nullcontext():
                result = measure(t, jack, presses, jack.stalls)
            result["window"] = "No window" not in t.text()
            t.send(b"\x1b")
            result["status"] = t.wait(20)
        finally:
            t.close()
        return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--periods", default="1024,256,128", help="JACK periods in frames, comma-separated")
    parser.add_argument("--presses", type=int, default=50)
    parser.add_argument("--busy", action="store_true", help="keep another core busy")
    args = parser.parse_args()
    failed = 0
    for period in (int(p) for p in args.periods.split(",")):
        result = run(period, args.presses, args.busy)
        heard = [g for g in result["graph"] if g is not None]
        print("period %d frames (%.1f ms), JACK playback latency %d frames (%.2f ms), %d of %d presses during a "
              "machine stall" % (period, 1000 * period / RATE, round(result["playback"] * RATE),
                                 1000 * result["playback"], sum(result["stalled"]), len(result["graph"])))
        for line in summary(result):
            print(line)
        checks = [
            ("the window open", result["window"]),
            ("every press heard", len(heard) == len(result["graph"])),
            ("never before its key", all(g > 0 for g in heard)),
            ("ESC ends it with status 0", result["status"] == 0),
        ]
        for name, ok in checks:
            print("  %-40s %s" % (name, "ok" if ok else "FAILED"))
        failed += sum(1 for _, ok in checks if not ok)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
