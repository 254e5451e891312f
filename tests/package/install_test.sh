#!/usr/bin/env bash
# The Debian package as a user meets it, in a root of its own (CI's fresh
# Debian roots, after ./test.sh built everything): made with CPack,
# installed with apt, which pulls what it depends on, used, then removed,
# leaving /usr as it found it.
set -euo pipefail
cd "$(dirname "$0")/../../build"
export DEBIAN_FRONTEND=noninteractive
fail() { echo "install_test: $*" >&2; exit 1; }

apt-get install -y --no-install-recommends man-db lilv-utils >/dev/null
rm -f synthscope_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; fail "cpack failed"; }
deb=$(ls synthscope_*.deb)
echo "== $deb: $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends
lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges" || true

before=$(mktemp)
after=$(mktemp)
trap 'rm -f "$before" "$after"' EXIT
find /usr | sort >"$before"
apt-get install -y "./$deb" >/dev/null

version=$(sed -n 's/^project(synthscope VERSION \([0-9.]*\).*/\1/p' ../CMakeLists.txt)
[ "$(cd / && synthscope --version)" = "synthscope $version" ] || fail "synthscope --version"
[ "$(cd / && synthscope-render --version)" = "synthscope-render $version" ] || fail "synthscope-render --version"
(cd / && synthscope --list) | grep "^4 none (NoSound): 1 driver" >/dev/null || fail "synthscope --list"
(cd / && synthscope --list-patches) | grep "^The factory sounds (/usr/share/synthscope/patches)" >/dev/null ||
  fail "synthscope --list-patches does not find the installed bank"
page=$(MANWIDTH=80 man synthscope 2>&1) || fail "man synthscope: $page"
grep -q "^EXIT STATUS" <<<"$page" || fail "man synthscope shows no EXIT STATUS"
# Each page's footer names the version: "synthscope 0.3.0   2026-12-12   SYNTHSCOPE(1)".
for name in synthscope synthscope-render; do
  page=$(MANWIDTH=80 man "$name" 2>&1) || fail "man $name: $page"
  grep -q "^synthscope $version " <<<"$page" || fail "man $name shows no version $version"
done
zcat /usr/share/doc/synthscope/README.md.gz | grep -x "# synthscope" >/dev/null || fail "no README in /usr/share/doc/synthscope"
env -u LV2_PATH lv2ls | grep -x "urn:synthscope:plugin" >/dev/null || fail "lv2ls does not list the plugin"
work=$(mktemp -d)
(cd "$work" && synthscope-render out.wav :4410 w:4410 >/dev/null) || fail "synthscope-render"
[ "$(head -c 4 "$work/out.wav")" = RIFF ] && [ "$(stat -c %s "$work/out.wav")" -eq $((44 + 8820 * 4)) ] ||
  fail "synthscope-render wrote no 8820-frame WAV"
rm -rf "$work"

apt-get remove -y synthscope >/dev/null
find /usr | sort >"$after"
if ! diff -u "$before" "$after"; then
  fail "apt-get remove left /usr changed"
fi
echo "== installed, used and removed: /usr as before"
