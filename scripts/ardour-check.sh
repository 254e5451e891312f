#!/bin/sh
# A check by hand in Ardour 7 (Debian's package ardour, not installed by the
# project's scripts: it is large): makes a session with a MIDI track playing
# the plugin, four notes with rests (scripts/ardour-check.lua, through
# ardour7-lua), renders it with ardour7-export and checks that every sample
# of each rest after the release is exactly 0 and that each note sounds.
#
#   scripts/ardour-check.sh [PLUGIN_FOLDER]    # default: build/plugins
set -eu
here=$(cd "$(dirname "$0")" && pwd)
plugins=$(cd "${1:-$here/../build/plugins}" && pwd)
rate=48000
for tool in ardour7-lua ardour7-export; do
  command -v "$tool" >/dev/null || { echo "ardour-check: $tool not found (apt-get install ardour)"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/ardour7/scripts"
cp "$here/ardour-check-notes.lua" "$work/config/ardour7/scripts/"
export LV2_PATH="$plugins" ARDOUR_CHECK_DIR="$work/session" ARDOUR_CHECK_RATE=$rate XDG_CONFIG_HOME="$work/config"
ardour7-lua "$here/ardour-check.lua"
# Its Lua cannot make a session range, which is what ardour7-export renders:
# 9 beats, 4.5 s, in Ardour 7's superclock (282,240,000 a second).
sed -i 's|<Locations/>|<Locations><Location id="1000000" name="session" start="a0" end="a1270080000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>|' \
  "$work/session/synthscope-check.ardour"
grep -q IsSessionRange "$work/session/synthscope-check.ardour" || { echo "ardour-check: no session range"; exit 1; }
ardour7-export -s "$rate" -o "$work/out.wav" "$work/session" synthscope-check
/usr/bin/python3 - "$work/out.wav" "$rate" <<'PY'
import array, sys, wave
path, rate = sys.argv[1], int(sys.argv[2])
with wave.open(path) as w:
    width, channels, got = w.getsampwidth(), w.getnchannels(), w.getframerate()
    data = w.readframes(w.getnframes())
assert got == rate, "exported at %d Hz, not %d" % (got, rate)
if width == 2:
    samples = array.array("h", data)
elif width == 4:  # 32-bit float or integer: any bit set is sound
    samples = array.array("i", data)
else:
    sys.exit("ardour-check: %d-byte samples not read" % width)
left = samples[::channels]
beat = rate // 2  # 120 beats a minute
release = int(0.05 * rate) + 512  # the release and a block
failed = False
for n in range(5):  # rests on beats 0, 2, 4, 6, 8
    # Ardour plays the notes up to a block early (its alignment of the export).
    rest = left[2 * n * beat + (release if n else 0):(2 * n + 1) * beat - 512]
    loud = sum(1 for v in rest if v)
    print("rest %d: %d samples, %d not 0" % (n + 1, len(rest), loud))
    failed |= loud > 0
for n in range(4):  # notes on beats 1, 3, 5, 7
    note = left[(2 * n + 1) * beat:(2 * n + 2) * beat]
    peak = max(abs(v) for v in note)
    print("note %d: peak %d" % (n + 1, peak))
    failed |= peak == 0
print("ardour-check: " + ("FAILED" if failed else "the rests are silent and the notes sound"))
sys.exit(1 if failed else 0)
PY
