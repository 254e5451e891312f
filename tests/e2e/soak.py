#!/usr/bin/python3
"""A soak of the real synthscope on a JACK server (dummy backend, realtime,
128-frame periods unless told otherwise) under Xvfb, with the JACK output
chosen, keys pressed now and then through its terminal, and a CPU-burning
process beside it.

    tests/e2e/soak.py [--seconds N] [--period FRAMES] [--presses N] [--setup KEYS] [--key-every S]
    (default 60 s, 128 frames, 50 presses, a key every 5 s; --seconds 600 for a long run;
    --setup "+++++eettuuoo" soaks with OSC1 on noise under all four modulators)

First measures key-to-sound latency (latency.py) over --presses presses,
then soaks. Reports xruns (from a JACK client of the tests' own and from
jackd's log), the program's CPU share and its main thread's, its resident
memory at the start and the end, and the seconds of audio that reached JACK
against the wall clock. Exits 1 when a limit is broken.

Whose an xrun was: a virtual machine's host may stop every core at once
(seen here: 10 to 150 ms, twice a second, on one machine; once in three
minutes on another). A witness of the tests' own (stall_witness.py) sees
those; an xrun that no such stall explains is the program's own, and there
must be none. jackd's log ("client = synthscope was not finished, state =
Running") is reported too, but on a machine that stops mid-cycle it blames
whichever client was running."""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import latency  # noqa: E402
from harness import HELP, OUTPUT_MENU, RATE, SYNTHSCOPE, Burner, Jackd, Recording, Terminal, Xvfb  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
WARM_UP = 3.0  # seconds before measuring: start-up is not the steady state
KEYS = "eawqxdcvb"  # note keys and LFO1 on and off: none silences the voice for long


def cpu_seconds(path):
    fields = open(path).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def thread_seconds(pid):
    """Each thread's CPU seconds so far, by the thread's name (names shared
    by several threads are summed)."""
    seconds = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            name = open("/proc/%d/task/%s/comm" % (pid, tid)).read().strip()
            seconds[name] = seconds.get(name, 0.0) + cpu_seconds("/proc/%d/task/%s/stat" % (pid, tid))
        except OSError:  # the thread ended meanwhile
            pass
    return seconds


def rss_kib(pid):
    return int(re.search(r"VmRSS:\s+(\d+) kB", open("/proc/%d/status" % pid).read()).group(1))


def longest_silence(samples):
    """The longest run of zero samples, and where it ends (in frames)."""
    longest = run = end = 0
    for i, s in enumerate(samples):
        run = run + 1 if s == 0 else 0
        if run > longest:
            longest, end = run, i
    return longest, end


def soak(seconds, realtime, period, presses, setup="", key_every=5.0):
    # The burner takes the last core; the program, the X server and JACK keep
    # the others, as on a desktop where something else loads a second core.
    cores = os.sched_getaffinity(0)
    last_core = max(cores)
    if len(cores) > 1:
        os.sched_setaffinity(0, cores - {last_core})
    with Xvfb() as x, Jackd(period=period, realtime=realtime) as jack:
        env = dict(jack.env, DISPLAY=x.display)
        env.pop("SDL_VIDEODRIVER", None)
        t = Terminal([SYNTHSCOPE], env=env)
        burner = Burner(last_core).__enter__()
        try:
            t.expect(OUTPUT_MENU)
            t.send("3")
            t.expect("1 - system\n")
            t.send("1")
            t.expect(HELP)
            time.sleep(0.5)
            has_window = "No window" not in t.text()
            pid = t.proc.pid
            time.sleep(WARM_UP)
            keys = latency.measure(t, jack, presses, jack.stalls) if presses else None
            if setup:
                t.send(setup)
                time.sleep(1.0)

            probe = Recording(jack, seconds)
            start = time.monotonic()
            cpu0, main0 = cpu_seconds("/proc/%d/stat" % pid), cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid))
            threads0 = thread_seconds(pid)
            rss0 = rss_kib(pid)

            # A key every few seconds; the main thread is measured idle between.
            next_key, k, idle_main, idle_time = start + 2.0, 0, 0.0, 0.0
            pressed = []
            while time.monotonic() - start < seconds:
                now = time.monotonic()
                if now >= next_key:
                    pressed.append(time.monotonic())
                    t.send(KEYS[k % len(KEYS)])
                    k += 1
                    next_key = now + key_every
                    time.sleep(min(0.5, key_every / 2))
                    continue
                window = min(next_key, start + seconds) - now
                m0 = cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid))
                time.sleep(window)
                idle_main += cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid)) - m0
                idle_time += window

            wall = time.monotonic() - start
            cpu1, main1 = cpu_seconds("/proc/%d/stat" % pid), cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid))
            threads1 = thread_seconds(pid)
            rss1 = rss_kib(pid)
            samples, report = probe.finish()
            log = [line for t, line in jack.stalls.lines if t >= start]
            log_xruns = sum("ProcessGraphAsyncMaster: Process error" in line for line in log)
            log_own = sum(jack.OWN_OVERRUN in line for line in log)
            own_xruns = jack.own_xruns(since=start)
            stalls, stood = jack.stalls.between(start, start + wall, longer_than=0.5 * period / RATE)
            t.send(b"\x1b")
            status = t.wait(20)
        finally:
            burner.__exit__()
            t.close()

    audio_seconds = report["frames"] / RATE
    figures = {
        "window open": has_window,
        "JACK period, frames": period,
        "seconds": wall,
        "keys pressed": k,
        "machine stalls over half a period": stalls,
        "machine stood still, s": stood,
        "xruns (JACK client)": int(report["xruns"]),
        "xruns (jackd log)": log_xruns,
        "xruns in the log, callback running": log_own,
        "of those, no machine stall behind": len(own_xruns),
        "of those, within 0.1 s after a key": sum(any(0 <= x - p < 0.1 for p in pressed) for x in own_xruns),
        "CPU, % of a core": 100.0 * (cpu1 - cpu0) / wall,
        "main thread, % of a core": 100.0 * (main1 - main0) / wall,
        "main thread idle, % of a core": 100.0 * idle_main / max(idle_time, 1e-9),
        "CPU by thread, % of a core": " ".join(
            "%s=%.2f" % (name, 100.0 * (threads1[name] - threads0.get(name, 0.0)) / wall)
            for name in sorted(threads1) if threads1[name] > threads0.get(name, 0.0)),
        "RSS at start, KiB": rss0,
        "RSS at end, KiB": rss1,
        "audio that reached JACK, s": audio_seconds,
        "audio / wall clock": audio_seconds / report["seconds"],
        "longest silence, frames": longest_silence(samples)[0],
        "it ended at, s": longest_silence(samples)[1] / RATE,
        "exit status": status,
    }
    # The dummy server's clock starts again after a stall: the audio loses
    # what the machine stood still and up to two periods more.
    lost = stood + 2 * stalls * period / RATE
    # The audio thread wakes once a period: below 128 frames its share grows
    # with the wake-ups, so the limit does as well (10 % at 64 and 32).
    cpu_limit = 5.0 if period >= 128 else 10.0
    limits = [
        ("a window to draw on", has_window),
        ("no xrun of the program's own", not own_xruns),
        ("memory growth under 1 MiB", rss1 - rss0 < 1024),
        ("CPU under %g %% of a core" % cpu_limit, figures["CPU, % of a core"] < cpu_limit),
        ("main thread idle under 1 % of a core", figures["main thread idle, % of a core"] < 1.0),
        ("audio in real time within 1 %, but for stalls",
         1.0 - lost / report["seconds"] - 0.01 < figures["audio / wall clock"] < 1.01),
        ("no gap in the sound", figures["longest silence, frames"] < 2048 and len(samples) > 0),
        ("ESC ends it with status 0", status == 0),
    ]
    return figures, limits, keys


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--period", type=int, default=128, help="JACK's period in frames")
    parser.add_argument("--presses", type=int, default=50, help="key presses timed before the soak (0: none)")
    parser.add_argument("--no-realtime", action="store_true", help="run jackd without realtime scheduling")
    parser.add_argument("--setup", default="", help="keys pressed after the latency presses, before the soak")
    parser.add_argument("--key-every", type=float, default=5.0, help="seconds between the soak's key presses")
    args = parser.parse_args()
    figures, limits, keys = soak(args.seconds, not args.no_realtime, args.period, args.presses, args.setup,
                                 args.key_every)
    if keys:
        print("latency with the other core busy, JACK playback latency %.2f ms, %d of %d presses during a machine "
              "stall:" % (1000 * keys["playback"], sum(keys["stalled"]), len(keys["graph"])))
        for line in latency.summary(keys):
            print(line)
        heard = [g for g in keys["graph"] if g is not None]
        limits.append(("every timed press heard, none before its key",
                       len(heard) == len(keys["graph"]) and all(g > 0 for g in heard)))
    for name, value in figures.items():
        print("%-32s %s" % (name, ("%.3f" % value) if isinstance(value, float) else value))
    failed = [name for name, ok in limits if not ok]
    for name, ok in limits:
        print("%-40s %s" % (name, "ok" if ok else "FAILED"))
    print("%d passed, %d failed" % (len(limits) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
