# Sourced by run.sh and test.sh: installs the Debian packages that are
# missing and builds into build/.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian 12 and 13 alike: on 13, libsdl1.2-dev is provided by sdl12-compat
# (SDL 1.2 over SDL2) and the JACK tools the tests use (jack_wait) moved
# from jackd2 to jack-example-tools. Installed without recommends: nothing
# recommended is used, and on 13 the recommends pull in a desktop's worth.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl1.2-dev libx11-dev portaudio19-dev libasound2-dev
  libjack-jackd2-dev libsndfile1-dev librtmidi-dev liblo-dev lv2-dev)
# The renderer's --png (libpng 1.6 on both releases).
BUILD_PACKAGES+=(libpng-dev)
# The unit tests' framework, and the benchmarks' (-DSYNTHSCOPE_BENCH=ON), which
# the programs alone (run.sh) never build.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev)
# The end-to-end tests: a JACK server with its dummy backend, a virtual X
# display, a window dump and an X client of the tests' own (python3-xlib),
# Debian's Python for the test scripts, and stty.
TEST_PACKAGES+=(jackd2 xvfb x11-apps x11-utils xdotool python3 python3-xlib procps coreutils)
# The plugin's hosts: an offline one of the tests' own over lilv, jalv on
# JACK, and lv2_validate (which runs sord_validate from sordi).
TEST_PACKAGES+=(liblilv-dev lilv-utils jalv sordi lv2-dev)
# The fuzzing harnesses (fuzz/): clang and its runtimes with libFuzzer, for
# the release's default clang (libclang-rt-dev is libclang-rt-14-dev on
# Debian 12, libclang-rt-19-dev on Debian 13).
TEST_PACKAGES+=(clang libclang-rt-dev)
# Debian's checkers for the man pages, the desktop entry and the package,
# and dpkg-shlibdeps, which works out the package's dependencies.
TEST_PACKAGES+=(groff-base mandoc desktop-file-utils lintian dpkg-dev)
# A real NSM client, to prove the tests' stand-in session manager speaks NSM.
TEST_PACKAGES+=("amsynth?")
# A desktop sound server for the first menu's entry, as each release's
# desktops have it: PulseAudio on Debian 12, PipeWire with its PulseAudio
# and ALSA faces on Debian 13 (the two claim ALSA's "default" alike, so a
# machine gets one). pulseaudio-utils records the server's monitor on both.
if [ "$(. /etc/os-release && echo "${VERSION_ID%%.*}")" -ge 13 ] 2>/dev/null; then
  TEST_PACKAGES+=(pipewire pipewire-bin wireplumber pipewire-pulse pipewire-alsa dbus-daemon pulseaudio-utils)
else
  TEST_PACKAGES+=(pulseaudio pulseaudio-utils)
fi
# ALSA's JACK plug-in (the "jack" device): the program through ALSA onto a
# JACK server at another rate.
TEST_PACKAGES+=(libasound2-plugins)

# True when PACKAGE is installed, or provided by a package that is.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep 'install ok installed' >/dev/null && return 0
  dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null | grep '^ii ' |
    grep -E "(^| )$1( \(|,|$)" >/dev/null
}

# install_missing PACKAGE...: installs those not installed yet; a name that
# the release lacks is skipped when it ends in '?' (jack-example-tools?).
install_missing() {
  local missing=() optional=() p
  for p in "$@"; do
    if [[ $p == *\? ]]; then
      installed "${p%\?}" || optional+=("${p%\?}")
    else
      installed "$p" || missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && return 0
  local update="apt-get update -qq" sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These Debian packages are missing. Install them as root, then run this again:" >&2
      echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends" \
        "${missing[*]} ${optional[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" $update
  for p in "${optional[@]}"; do
    apt-cache show "$p" >/dev/null 2>&1 && missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
}

# build DIR [TARGET] [-- cmake options...]: quiet unless it fails; with
# SHOW_PROGRESS=1, each file compiled and each program linked is shown.
build() {
  local dir=$1 target=all status
  shift
  if [ $# -gt 0 ] && [ "$1" != "--" ]; then target=$1; shift; fi
  [ "${1-}" = "--" ] && shift
  cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
  {
    status=0
    cmake --build "$ROOT/$dir" --target "$target" -j"$(nproc)" 2>&1 || status=$?
    echo "$status" >"$ROOT/$dir/build.status"
  } | tee "$ROOT/$dir/build.log" | if [ "${SHOW_PROGRESS-}" = 1 ]; then
    grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)' || true
  else
    cat >/dev/null
  fi
  if [ "$(cat "$ROOT/$dir/build.status")" != 0 ]; then
    cat "$ROOT/$dir/build.log" >&2
    echo "build of $dir failed" >&2
    exit 1
  fi
}
