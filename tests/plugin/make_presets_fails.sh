#!/bin/sh
# A factory sound that does not read stops the presets' generation, and so
# the build: status 1, its file and line named, no presets written.
make_presets=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
printf 'synthscope patch 1\n' > "$dir/manifest.in"
printf 'synthscope patch 1\n# A sound with a waveform that does not exist\nnote = 58\nosc1.wave = 9\n' > "$dir/bad.patch"
"$make_presets" "$dir/manifest.in" "$dir/manifest.ttl" "$dir/presets.ttl" "$dir/bad.patch" 2> "$dir/err"
status=$?
expected="make_presets: $dir/bad.patch:4: osc1.wave must be 1 to 5, not 9"
result=0
if [ "$status" -ne 1 ]; then
  echo "make_presets ended with status $status, not 1"
  result=1
fi
if [ "$(cat "$dir/err")" != "$expected" ]; then
  printf 'make_presets said:\n%s\nnot:\n%s\n' "$(cat "$dir/err")" "$expected"
  result=1
fi
if [ -e "$dir/presets.ttl" ] || [ -e "$dir/manifest.ttl" ]; then
  echo "make_presets wrote presets for a bank with a sound that does not read"
  result=1
fi
exit "$result"
