#!/bin/sh
# The LV2 plugin beside two of Debian's LV2 instruments, mda-lv2's JX10 and
# setBfree's organ, in the tests' own lilv host: the same rate and block
# sizes, one note held, CPU per block for each. A figure to know, not a
# limit. Needs the build with the tests (build/, or $SYNTHSCOPE_BUILD) and
# the packages mda-lv2 and setbfree:
#
#   sudo apt-get install --no-install-recommends mda-lv2 setbfree
#   scripts/plugin-peers.sh [RATE [SECONDS [BLOCKS]]]   (44100, 10, 32,64,128,512)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SYNTHSCOPE_BUILD:-$here/build}
tool=$build/tests/plugin_peers
if [ ! -x "$tool" ]; then
  echo "no $tool: build with -DSYNTHSCOPE_TESTS=ON first" >&2
  exit 2
fi
for package in mda-lv2 setbfree; do
  if ! dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    echo "$package is not installed: apt-get install --no-install-recommends mda-lv2 setbfree" >&2
    exit 2
  fi
done
LV2_PATH=$build/plugins:/usr/lib/lv2 exec "$tool" "${1:-44100}" "${2:-10}" "${3:-32,64,128,512}" \
  urn:synthscope:plugin \
  http://drobilla.net/plugins/mda/JX10 \
  http://gareus.org/oss/lv2/b_synth
