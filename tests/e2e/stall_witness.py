#!/usr/bin/python3
"""Tells when the whole machine stood still: a loop that asks to wake every
millisecond (at realtime priority where it may) and prints each wake-up that
came more than LATE_MS late, as "STALL START END" in CLOCK_MONOTONIC seconds,
until it is ended.

    stall_witness.py [--log] [--late-ms MS]

With --log it also reads a server's log on standard input and prints each
line as "LINE TIME TEXT", TIME being when it arrived: read at the same
priority, so a line's time is as good as the stalls'.

--late-ms (1.5 unless told) sets that lateness, and the loop then wakes at
least that often: a server with periods shorter than about 3 ms misses its
deadline on stalls shorter than the default sees.

A virtual machine's host can stop every core at once; no program inside
can help that, and on such a machine a real-time audio server has xruns and
broken periods that are nobody's in the machine. Tests use this to tell
those from the program's own."""

import os
import select
import sys
import time

LATE_MS = 1.5
PERIOD = 0.001
if "--late-ms" in sys.argv[1:]:
    LATE_MS = float(sys.argv[sys.argv.index("--late-ms") + 1])
    PERIOD = min(PERIOD, LATE_MS / 1000.0)

try:
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(90))
except OSError:
    pass  # not allowed here: a normal thread still sees the long stalls
log = sys.stdin.fileno() if "--log" in sys.argv[1:] else None
pending = b""
print("READY", flush=True)
while True:
    before = time.monotonic()
    if log is not None:
        ready = select.select([log], [], [], PERIOD)[0]
    else:
        time.sleep(PERIOD)
        ready = []
    after = time.monotonic()
    if after - before - PERIOD > LATE_MS / 1000.0:
        print("STALL %.6f %.6f" % (before + PERIOD, after), flush=True)
    if ready:
        data = os.read(log, 65536)
        if not data:
            log = None  # the server ended
            continue
        pending += data
        *lines, pending = pending.split(b"\n")
        for line in lines:
            print("LINE %.6f %s" % (after, line.decode(errors="replace")), flush=True)
