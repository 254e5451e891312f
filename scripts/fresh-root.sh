#!/usr/bin/env bash
# Runs a command in a brand-new minimal Debian root, as a fresh machine of
# that release would run it:
#
#   scripts/fresh-root.sh [--rebuild] RELEASE [COMMAND...]     (as root)
#
# RELEASE is a Debian code name (bookworm, trixie). The root is made with
# `debootstrap --variant=minbase` and cached under $CACHE/RELEASE (rebuilt
# when older than a week, or with --rebuild); every run works on a fresh
# copy of it, so nothing installed by one run is there for the next. A clean
# clone of the current commit goes to /src in the copy, and COMMAND (default:
# the README's test command, ./test.sh) runs there as root, with /proc, /sys,
# a /dev of its own with a private devpts and a fresh /dev/shm, all mounted in
# a private mount namespace, so nothing stays mounted however the run ends.
# Downloaded .deb files are kept in $CACHE/apt-archives between runs: that
# saves the download, not the install.
#
# The package mirror is the one this machine's apt uses for Debian itself
# (the first deb source under /etc/apt not for security updates), or
# $DEBIAN_MIRROR when set.
#
# Prints the release, the compiler and the SDL, PortAudio and JACK packages
# that the run installed, and exits with COMMAND's status.
set -euo pipefail

CACHE=${SYNTHSCOPE_ROOTS:-/var/cache/synthscope-roots}
MAX_AGE_DAYS=7

rebuild=0
if [ "${1-}" = "--rebuild" ]; then
  rebuild=1
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: scripts/fresh-root.sh [--rebuild] RELEASE [COMMAND...]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root.sh: needs root (debootstrap, chroot and mounts); run it as root" >&2
  exit 2
fi
release=$1
shift
[ $# -gt 0 ] || set -- ./test.sh

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/scripts/setup.sh"
install_missing debootstrap git

# The first Debian archive (not its security archive) among this machine's
# apt sources: one-line sources.list entries and deb822 .sources files.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$f"
  done
}
MIRROR=${DEBIAN_MIRROR:-$({ apt_mirror | grep -v -e security -e '^cdrom:' | head -1; } || true)}
if [ -z "$MIRROR" ]; then
  echo "fresh-root.sh: no Debian mirror in /etc/apt's sources; set DEBIAN_MIRROR" >&2
  exit 2
fi

base="$CACHE/$release"
mkdir -p "$CACHE/apt-archives/partial"
if [ "$rebuild" -eq 1 ] || [ ! -f "$base/.complete" ] ||
  [ -n "$(find "$base/.complete" -mtime +"$MAX_AGE_DAYS" 2>/dev/null)" ]; then
  echo "== making a minimal $release root (debootstrap)"
  rm -rf "$base.new"
  debootstrap --variant=minbase "$release" "$base.new" "$MIRROR" >"$CACHE/$release.log" 2>&1 ||
    { tail -20 "$CACHE/$release.log" >&2; echo "debootstrap of $release failed" >&2; exit 1; }
  touch "$base.new/.complete"
  rm -rf "$base"
  mv "$base.new" "$base"
fi

work=$(mktemp -d "$CACHE/run-$release.XXXXXX")
cleanup() { rm -rf --one-file-system "$work"; }
trap cleanup EXIT
echo "== copying the $release root and a clean clone of $(git -C "$ROOT" rev-parse --short HEAD)"
cp -a "$base/." "$work/"
git clone -q --no-hardlinks "$ROOT" "$work/src"
git -C "$work/src" checkout -q --detach "$(git -C "$ROOT" rev-parse HEAD)"
cp /etc/resolv.conf "$work/etc/resolv.conf"

# What the run found, printed after the command (it installs the packages).
report='. /etc/os-release; echo "== $PRETTY_NAME"
  echo "g++: $(g++ --version 2>/dev/null | head -1 || echo none)"
  dpkg-query -W -f="\${Package} \${Version}\n" "libsdl1.2*" "libsdl2-2.0-0" "libportaudio2" "jackd2" \
    "pipewire" "pulseaudio" 2>/dev/null | grep -v " $" || true'

status=0
unshare --mount --propagation private -- bash -c '
  set -e
  r=$1 archives=$2 report=$3
  shift 3
  mount -t proc proc "$r/proc"
  mount -t sysfs sysfs "$r/sys"
  mount -t tmpfs -o mode=0755 dev "$r/dev"
  mknod -m 666 "$r/dev/null" c 1 3
  mknod -m 666 "$r/dev/zero" c 1 5
  mknod -m 666 "$r/dev/full" c 1 7
  mknod -m 666 "$r/dev/random" c 1 8
  mknod -m 666 "$r/dev/urandom" c 1 9
  mknod -m 666 "$r/dev/tty" c 5 0
  ln -s /proc/self/fd "$r/dev/fd"
  ln -s /proc/self/fd/0 "$r/dev/stdin"
  ln -s /proc/self/fd/1 "$r/dev/stdout"
  ln -s /proc/self/fd/2 "$r/dev/stderr"
  mkdir "$r/dev/pts" "$r/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$r/dev/pts"
  ln -s pts/ptmx "$r/dev/ptmx"
  mount -t tmpfs -o mode=1777 shm "$r/dev/shm"
  mount --bind "$archives" "$r/var/cache/apt/archives"
  set +e
  chroot "$r" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 CI="${CI-}" bash -c "cd /src && \"\$@\"" command "$@"
  rc=$?
  chroot "$r" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c "$report"
  exit $rc
' fresh-root "$work" "$CACHE/apt-archives" "$report" "$@" || status=$?
echo "== $release: the command ended with status $status"
exit "$status"
