"""What the end-to-end tests start and drive: the programs under a
pseudo-terminal, a virtual X display (Xvfb) and a JACK server on its dummy
backend. Each test starts what it needs and stops it after."""

import array
import atexit
import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

BUILD = os.environ.get("SYNTHSCOPE_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SYNTHSCOPE = os.path.join(BUILD, "synthscope")
RENDER = os.path.join(BUILD, "synthscope-render")
TOOLS = os.path.join(BUILD, "tests")
# The programs read a config file and keep patches under these: the tests'
# own, empty unless a test writes there, whatever the machine's user keeps.
for _variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
    os.environ[_variable] = tempfile.mkdtemp(prefix="synthscope-%s." % _variable.lower())
    atexit.register(shutil.rmtree, os.environ[_variable], True)
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def start_picture():
    """The start patch's picture, {row: {colours}}, as tests/data keeps it."""
    rows = {}
    with open(os.path.join(SOURCE, "tests", "data", "start_picture.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                row, *colours = line.split()
                rows[int(row)] = {int(c, 16) for c in colours}
    return rows


# Where each constant of the stream is stated: the voice's rate in synth,
# the block the sound layer plays on outputs with no period of their own in
# sound, the recording's header in recording.
HEADER_OF = {"SampleRate": ("synth", "units.h"), "BlockFrames": ("sound", "stream_format.h"),
             "HeaderBytes": ("recording", "wav_file.h")}


def stream_constant(name):
    """A constant of the stream, read from the one header that states it."""
    with open(os.path.join(SOURCE, *HEADER_OF[name])) as f:
        return int(re.search(r"\b%s = (\d+);" % name, f.read()).group(1))


RATE = stream_constant("SampleRate")  # frames per second
BLOCK_FRAMES = stream_constant("BlockFrames")
WAV_HEADER_BYTES = stream_constant("HeaderBytes")  # a take's header, before its frames

SEPARATOR = "-" * 57 + "\n"
OUTPUT_MENU = (SEPARATOR + "Output Type\n" + SEPARATOR + "1 - Direct Sound\n2 - Windows Multimedia Waveout\n"
               "3 - ASIO\n4 - NoSound\n" + SEPARATOR + "Press a corresponding number or ESC to quit\n")
HELP = ("[aqzs edrftg yhujik olpm our] modifier les trucs \n"
        "[+-] change type OSC1 [7894] le type des LFO1234\n"
        "[wxcvbn,;] pour les notes (foireuxmaismarche)\n"
        "[^G] porte on/off [ESPACE] silence\n"
        "[PAGE UP/DOWN] son precedent / suivant\n")
START_LFO = "Freq [0.000] Ampl [1.000] Phase [1.000] - AFreq [0.000] AAmpl [1.000] APhase [1.000]  \n"


# A read-out: the note, the frequency it plays, and the five oscillators' lines.
READOUT = re.compile(r"Note \[(-?\d+)\] -> \[[^]]*\]\n((?:Freq \[[^]]*\] Ampl \[[^]]*\] Phase \[[^]]*\] - .*\n){5})")


def keys_set(text):
    """Each read-out's note and what the keys set. Left out: the effective
    fields that follow the dash, the scope's, computed on their own time, and
    OSC1's frequency, the one the sound last played, which moves to a new
    note only once a block has played after the key (a loaded machine prints
    first)."""
    return [(note, re.sub(r"^Freq \[[^]]*\]", "Freq [played]", re.sub(r" - .*", "", lines)))
            for note, lines in READOUT.findall(text)]


def stop(proc, timeout=10):
    """Ends `proc` as a user would, then for good if it does not listen."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


class Xvfb:
    """A virtual display of its own, at least 640 x 800 unless told its size."""

    def __init__(self, depth=24, size="1024x900"):
        self.depth = depth
        self.size = size

    def __enter__(self):
        # Xvfb picks a free display itself and names it on a pipe, so two
        # test runs never race for one.
        r, w = os.pipe()
        self.log = tempfile.TemporaryFile()
        # -noreset: the server otherwise resets when its last client leaves, and
        # refuses the next program that connects during the reset.
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-noreset", "-screen", "0", "%sx%d" % (self.size, self.depth),
                                      "-nolisten", "tcp"],
                                     stdout=self.log, stderr=subprocess.STDOUT, pass_fds=(w,))
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            self.proc.wait(10)
            self.log.seek(0)
            raise RuntimeError("Xvfb did not start: " + self.log.read().decode(errors="replace"))
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        self.log.close()


class WithDisplay(unittest.TestCase):
    """Tests that share one virtual display, self.xvfb, for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.__exit__(None, None, None)


class Jackd:
    """A JACK server on the dummy backend, under a name of its own so that it
    never meets another server on the machine. Its log is read, each line
    with the time it came, by the witness of the machine's stalls."""

    # jackd's word for the program's own callback still running when the
    # next cycle was due.
    OWN_OVERRUN = "client = synthscope was not finished, state = Running"

    def __init__(self, period=BLOCK_FRAMES, realtime=False, rate=RATE):
        self.period = period
        self.realtime = realtime
        self.rate = rate

    def __enter__(self):
        # A server that has just ended may still hold JACK's metadata store
        # (Debian 13's jackd then says "Cannot open DB environment"): a new
        # one is tried again, three times at most.
        for attempt in range(3):
            self.name = "synthscope-test-%d-%d" % (os.getpid(), int(time.monotonic() * 1000) % 100000)
            self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.name, JACK_NO_AUDIO_RESERVATION="1")
            mode = ["--realtime"] if self.realtime else ["--no-realtime"]
            self.proc = subprocess.Popen(["jackd"] + mode + ["-n", self.name, "-d", "dummy", "-r", str(self.rate),
                                          "-p", str(self.period)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                         env=self.env)
            # A stall of half a period can make the server miss a cycle: on
            # periods under 128 frames the witness looks for shorter ones.
            late_ms = 500.0 * self.period / self.rate if self.period < 128 else None
            self.stalls = MachineStalls(log=self.proc.stdout, late_ms=late_ms).__enter__()
            r = subprocess.run(["jack_wait", "-w", "-t", "10"], env=self.env, capture_output=True)
            if r.returncode == 0 and self.proc.poll() is None:
                return self
            log = self.read_log()
            self.__exit__()
            if attempt == 2:
                raise RuntimeError("jackd did not start: " + log)
            time.sleep(1.0)

    def read_log(self):
        return "".join(line + "\n" for _, line in list(self.stalls.lines))

    def own_xruns(self, since=0.0):
        """When jackd found the program's own callback still running, from
        `since` on, where no stall of the machine explains it."""
        return self.stalls.unexplained([t for t, line in list(self.stalls.lines)
                                        if t >= since and self.OWN_OVERRUN in line], self.period)

    def __exit__(self, *exc):
        stop(self.proc)
        self.stalls.__exit__()
        self.proc.stdout.close()
        # A server that was killed leaves its shared memory behind, and JACK
        # refuses a new server once a few such are registered.
        if subprocess.run(["pgrep", "-x", "jackd"], capture_output=True).returncode != 0:
            for name in os.listdir("/dev/shm"):
                if name.startswith("jack"):
                    path = os.path.join("/dev/shm", name)
                    shutil.rmtree(path, ignore_errors=True) if os.path.isdir(path) else os.unlink(path)


class PulseAudio:
    """A private PulseAudio server of the test's own: its own runtime folder,
    no client autospawn, a null sink at 44,100 Hz as the default, stopped
    after. `env` reaches it (PULSE_SERVER); the sink's monitor records what
    was played."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="synthscope-pulse-")
        self.socket = os.path.join(self.dir, "native")
        self.env = dict(os.environ, PULSE_RUNTIME_PATH=self.dir, XDG_RUNTIME_DIR=self.dir, HOME=self.dir,
                        PULSE_SERVER="unix:" + self.socket, PULSE_STATE_PATH=self.dir)
        with open(os.path.join(self.dir, "client.conf"), "w") as f:
            f.write("autospawn = no\n")
        self.env["PULSE_CLIENTCONFIG"] = os.path.join(self.dir, "client.conf")
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
             "--system=no", "--log-target=stderr", "--realtime=no", "--high-priority=no",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket,
             "-L", "module-null-sink sink_name=null rate=%d channels=2" % RATE],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(lambda: self.proc.poll() is not None or subprocess.run(
            ["pactl", "info"], env=self.env, capture_output=True).returncode == 0, 20, "the PulseAudio server")
        if self.proc.poll() is not None:
            raise RuntimeError("pulseaudio did not start: " + self.read_log())
        subprocess.run(["pactl", "set-default-sink", "null"], env=self.env, check=True, capture_output=True)
        self.stalls = MachineStalls().__enter__()
        return self

    def read_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def record(self, seconds):
        """`seconds` of the null sink's monitor: its left channel. The
        recorder asks for a short latency, which also keeps the null sink
        from playing in two-second lumps (its default). `recorded` is then
        the span it took, on time.monotonic's clock."""
        self.recorded = (time.monotonic(), None)
        wanted = int(seconds * RATE) * 4
        with tempfile.NamedTemporaryFile(suffix=".raw") as f:
            p = subprocess.Popen(["parecord", "--device=null.monitor", "--raw", "--format=s16le", "--rate=%d" % RATE,
                                  "--channels=2", "--latency-msec=20", f.name], env=self.env)
            wait_for(lambda: os.path.getsize(f.name) >= wanted, seconds + 20, "%.1f s from the monitor" % seconds)
            self.recorded = (self.recorded[0], time.monotonic())
            p.send_signal(signal.SIGINT)
            p.wait(20)
            data = f.read()[:wanted]
        samples = array.array("h")
        samples.frombytes(data[:len(data) // 4 * 4])
        return samples[::2]

    def __exit__(self, *exc):
        self.stalls.__exit__()
        stop(self.proc)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class PipeWire:
    """A private PipeWire of the test's own, as a desktop runs it: a session
    bus, pipewire, wireplumber and pipewire-pulse in their own runtime
    folder, a null sink as the default, stopped after. With `rate`, the
    graph is held at that rate (clock.force-rate); without, it runs at its
    default (48 kHz). `env` reaches it through ALSA and PulseAudio alike."""

    def __init__(self, rate=None):
        self.rate = rate
        self.procs = []

    def start(self, argv, env):
        self.procs.append(subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT))

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="synthscope-pipewire-")
        self.log = tempfile.TemporaryFile()
        bus = os.path.join(self.dir, "bus")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, PIPEWIRE_RUNTIME_DIR=self.dir, HOME=self.dir,
                        XDG_CONFIG_HOME=os.path.join(self.dir, "config"), XDG_STATE_HOME=os.path.join(self.dir, "state"),
                        DBUS_SESSION_BUS_ADDRESS="unix:path=" + bus, PULSE_RUNTIME_PATH=os.path.join(self.dir, "pulse"),
                        PULSE_SERVER="unix:" + os.path.join(self.dir, "pulse", "native"))
        self.env.pop("DISPLAY", None)
        try:
            self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus], self.env)
            wait_for(lambda: os.path.exists(bus), 10, "the session bus")
            self.start(["pipewire"], self.env)
            wait_for(lambda: os.path.exists(os.path.join(self.dir, "pipewire-0")), 10, "pipewire")
            self.start(["wireplumber"], self.env)
            self.start(["pipewire-pulse"], self.env)
            wait_for(lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0, 20,
                     "pipewire-pulse")
            subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=null", "channels=2"], env=self.env,
                           check=True, capture_output=True)
            # The sink comes into PipeWire's graph a moment after the module loads.
            wait_for(lambda: subprocess.run(["pactl", "set-default-sink", "null"], env=self.env,
                                            capture_output=True).returncode == 0, 10, "the null sink")
            if self.rate:
                subprocess.run(["pw-metadata", "-n", "settings", "0", "clock.force-rate", str(self.rate)],
                               env=self.env, check=True, capture_output=True)
            self.stalls = MachineStalls().__enter__()
        except BaseException as e:
            log = self.read_log()
            self.__exit__(None, None, None)
            raise RuntimeError("PipeWire did not start (%s): %s" % (e, log))
        return self

    def read_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    record = PulseAudio.record  # the null sink's monitor, through pipewire-pulse

    def __exit__(self, *exc):
        if hasattr(self, "stalls"):
            self.stalls.__exit__()
        for p in reversed(self.procs):
            stop(p)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Terminal:
    """A program run as a user runs it: on a pseudo-terminal that is its
    controlling terminal, so Ctrl+C and Ctrl+Z reach it from the keyboard."""

    def __init__(self, argv, env=None, stdin=None, stdout=None, stderr=None):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 132, 0, 0))
        self.before = self.stty()
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        env = dict(env if env is not None else os.environ)
        env.setdefault("TERM", "xterm")
        self.proc = subprocess.Popen(argv, stdin=stdin if stdin is not None else slave,
                                     stdout=stdout if stdout is not None else slave,
                                     stderr=stderr if stderr is not None else slave,
                                     preexec_fn=controlling_terminal, env=env)
        self.output = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    @classmethod
    def piped(cls, argv, keys, env=None):
        """The program with its output on the terminal and `keys` piped into
        its standard input, which then ends."""
        r, w = os.pipe()
        t = cls(argv, env=env, stdin=r)
        os.close(r)
        os.write(w, keys)
        os.close(w)
        return t

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output += data

    def text(self):
        with self.lock:
            return self.output.decode(errors="replace").replace("\r\n", "\n")

    def expect(self, needle, timeout=30, start=0):
        """Waits until `needle` appears after position `start`; returns the
        position just after it."""
        def found():
            return self.text().find(needle, start) >= 0
        try:
            wait_for(found, timeout, repr(needle))
        except AssertionError:
            raise AssertionError("%r not seen; the program printed:\n%s" % (needle, self.text()))
        return self.text().find(needle, start) + len(needle)

    def send(self, data):
        os.write(self.master, data if isinstance(data, bytes) else data.encode())

    def until_played(self, needle, start=0, key="A", timeout=30):
        """Presses `key`, which is bound to nothing, until a read-out after
        `start` shows `needle`: OSC1's frequency there is the one the last
        block played, so a block has then played what the keys before it set.
        Returns the position just after it."""
        deadline = time.monotonic() + timeout
        seen = start  # just after the newest read-out's "Note [" looked at
        while True:
            at = self.text().find(needle, start)
            if at >= 0:
                return at + len(needle)
            assert time.monotonic() < deadline, "%r not seen; the program printed:\n%s" % (needle, self.text())
            self.send(key)
            seen = self.expect("Note [", start=seen)
            start = seen - len("Note [")

    # The ways a user ends a program from outside: Ctrl+C and Ctrl+\ from the
    # keyboard, kill, and a terminal that hangs up.
    ENDING_SIGNALS = (("ctrl-c", signal.SIGINT), ("ctrl-\\", signal.SIGQUIT), ("kill", signal.SIGTERM),
                      ("kill", signal.SIGHUP))

    def end_by(self, how, sig):
        """Delivers `sig` as `how` says; returns the exit status."""
        if how == "ctrl-c":
            self.send(b"\x03")
        elif how == "ctrl-\\":
            self.send(b"\x1c")
        else:
            self.proc.send_signal(sig)
        return self.wait()

    def stty(self):
        return subprocess.run(["stty", "-g"], stdin=self.slave, capture_output=True, text=True,
                              check=True).stdout.strip()

    def wait(self, timeout=30):
        """The exit status, once all the program printed has been read."""
        rc = self.proc.wait(timeout)
        seen = -1
        while seen != len(self.output):
            seen = len(self.output)
            time.sleep(0.1)
        return rc

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


RECORDED = re.compile(r"Recorded (\d+) frames \(([\d.]+) s\) to (.+)\n")


def read_wav(path):
    """(frames, channels, rate, sample width, the left channel's samples), as
    Python's wave module reads the file."""
    import wave
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        left = memoryview(data).cast("h")[::2]
        return w.getnframes(), w.getnchannels(), w.getframerate(), w.getsampwidth(), bytes(left)


def unmatched_cycles(captured, left, cycles):
    """The capture's cycles [(frame, time)] that are not where they belong in
    the recording `left` (bytes of 16-bit samples), aligned on the capture's
    first sample. When the server gives up waiting for a program, the tests'
    client records what the port still held, and the program's stream goes
    on a cycle later: the alignment then moves by that cycle, and the cycle
    where it moved counts as unmatched too. A sound that repeats (the start's
    pulse) may hold the capture's first samples in more than one place: the
    place that leaves the fewest cycles unmatched is taken."""
    head = captured[:4096].tobytes()
    places, at = [], left.find(head)
    while at >= 0:
        if at % 2 == 0:
            places.append(at // 2)
        at = left.find(head, at + 1)
    assert places, "the capture's start is not in the recording"
    return min((_unmatched_from(captured, left, cycles, offset) for offset in places), key=len)


def _unmatched_from(captured, left, cycles, offset):
    recorded = memoryview(left).cast("h")
    ends = [frame for frame, _ in cycles[1:]] + [len(captured)]
    unmatched = []
    for (frame, when), end in zip(cycles, ends):
        chunk = captured[frame:end].tobytes()
        if chunk == recorded[offset + frame:offset + end].tobytes():
            continue
        unmatched.append((frame, when))
        n = end - frame
        for shift in sorted(range(-4 * n, 4 * n + 1), key=abs):  # the nearest place it is found
            if recorded[offset + shift + frame:offset + shift + end].tobytes() == chunk:
                offset += shift
                break
    return unmatched


class Burner:
    """A process that keeps one core busy: `core`, by default the last one
    this process may run on."""

    def __init__(self, core=None):
        self.core = max(os.sched_getaffinity(0)) if core is None else core

    def __enter__(self):
        core = self.core
        self.proc = subprocess.Popen([sys.executable, "-c", "while True: pass"],
                                     preexec_fn=lambda: os.sched_setaffinity(0, {core}))
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()


def play_on_jack(test, jack, *options):
    """synthscope started straight on `jack`'s system driver with no
    display, once it printed its help; closed when the test ends."""
    env = dict(jack.env)
    env.pop("DISPLAY", None)
    t = Terminal([SYNTHSCOPE, "--output", "jack", "--driver", "system"] + list(options), env=env)
    test.addCleanup(t.close)
    t.expect(HELP)
    return t


JACK_PROBE = os.path.join(TOOLS, "jack_probe")


def parse_fields(line):
    words = line.split()
    return {words[i]: float(words[i + 1]) for i in range(0, len(words) - 1, 2)}


class Recording:
    """synthscope's first output port recorded by the tests' own JACK client
    for `seconds`, in the background; finish() waits for it and returns
    (samples, the probe's report). The report has the probe's figures
    (xruns, frames, seconds, playback_latency), "cycles", [(frame, seconds)]
    for when each recorded cycle reached the probe, and "xrun_times", both
    in seconds on time.monotonic's clock."""

    def __init__(self, jack, seconds, client="synthscope"):
        self.file = tempfile.NamedTemporaryFile(suffix=".raw")
        self.proc = subprocess.Popen([JACK_PROBE, client, str(seconds), self.file.name], env=jack.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def finish(self, timeout=60):
        out, err = self.proc.communicate(timeout=timeout)
        if self.proc.returncode != 0:
            raise AssertionError("jack_probe failed: " + err)
        samples = array.array("h")
        samples.frombytes(self.file.read())
        report = parse_fields(out)
        report["cycles"], report["xrun_times"] = [], []
        with open(self.file.name + ".times") as f:
            for line in f:
                words = line.split()
                if words[0] == "cycle":
                    report["cycles"].append((int(words[1]), int(words[2]) / 1e6))
                else:
                    report["xrun_times"].append(int(words[1]) / 1e6)
        os.unlink(self.file.name + ".times")
        self.file.close()
        return samples, report


def record(jack, seconds):
    """Records synthscope's first output port: (samples, probe report)."""
    return Recording(jack, seconds).finish()


def frame_time(cycles, frame):
    """When recorded frame `frame` passed through the graph (seconds, on
    time.monotonic's clock): when its cycle reached the probe, and its place
    in the cycle."""
    lo, hi = 0, len(cycles) - 1
    while lo < hi:  # the last cycle that starts at or before `frame`
        mid = (lo + hi + 1) // 2
        if cycles[mid][0] <= frame:
            lo = mid
        else:
            hi = mid - 1
    start, at = cycles[lo]
    return at + (frame - start) / RATE


class MachineStalls:
    """Moments when the whole machine stood still, seen by a witness of the
    tests' own (stall_witness.py) while the test runs, and a server's log
    `log` (a pipe), each line with the time it came. On a virtual machine
    whose host stops every core now and then, a real-time server has xruns
    and broken periods that are the machine's, not the program's; a test
    judges only what no stall explains."""

    def __init__(self, log=None, late_ms=None):
        self.log = log
        self.late_ms = late_ms  # the witness's own unless given

    def __enter__(self):
        self.seen, self.lines = [], []
        witness = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stall_witness.py")
        options = (["--log"] if self.log else []) + (["--late-ms", str(self.late_ms)] if self.late_ms else [])
        self.proc = subprocess.Popen([witness] + options, stdin=self.log,
                                     stdout=subprocess.PIPE, text=True)
        assert self.proc.stdout.readline().strip() == "READY"
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        return self

    def _read(self):
        for line in self.proc.stdout:
            kind, rest = line.rstrip("\n").split(" ", 1)
            if kind == "STALL":
                start, end = rest.split()
                self.seen.append((float(start), float(end)))
            elif kind == "LINE":
                when, _, text = rest.partition(" ")
                self.lines.append((float(when), text))

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        self.reader.join(5)
        self.proc.stdout.close()

    # What a stall can still cause after it ended: the server finds a cycle
    # unfinished when it next wakes, a period or two later.
    SLACK = 0.02

    def explains(self, t, period_frames):
        window = self.SLACK + 2.0 * period_frames / RATE
        return any(end >= t - window and start <= t + 0.005 for start, end in list(self.seen))

    def unexplained(self, times, period_frames):
        """Those of `times` that no stall explains."""
        return [t for t in times if not self.explains(t, period_frames)]

    def between(self, t0, t1, longer_than=0.0):
        """The stalls longer than `longer_than` seconds that overlap t0 to t1:
        (count, seconds stood still)."""
        inside = [(max(s, t0), min(e, t1)) for s, e in list(self.seen)
                  if e > t0 and s < t1 and e - s > longer_than]
        return len(inside), sum(e - s for s, e in inside)


def rising_edges(samples, level):
    return [i for i in range(1, len(samples)) if samples[i] == level and samples[i - 1] != level]


def period(samples):
    """The pulse's mean period in frames, from the intervals between its
    rises; an interval far from the typical one (the moment the recording
    was connected, say) is left out rather than bending the mean."""
    rises = rising_edges(samples, 10000)
    assert len(rises) > 10, "no pulse in the recording"
    intervals = [b - a for a, b in zip(rises, rises[1:])]
    typical = sorted(intervals)[len(intervals) // 2]
    kept = [i for i in intervals if abs(i - typical) <= 1]
    assert len(kept) >= 0.95 * len(intervals), "the pulse is broken: %r" % intervals
    return sum(kept) / len(kept)


# The status that tells CTest a test was skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def main():
    """Runs the file's tests. Each test skipped, with why, is added to the
    file $SYNTHSCOPE_SKIPS names (the test command lists them at its end);
    when every test was skipped, the status is SKIPPED, so that CTest says
    so instead of counting a pass."""
    program = unittest.main(verbosity=2, exit=False)
    result = program.result
    skips = os.environ.get("SYNTHSCOPE_SKIPS")
    if skips and result.skipped:
        with open(skips, "a") as f:
            for test, why in result.skipped:
                f.write("%s: %s\n" % (test.id(), why))
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.testsRun > 0 and len(result.skipped) == result.testsRun else 0)
