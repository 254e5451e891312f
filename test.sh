#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test: the unit
# and end-to-end tests with a one-minute soak, then the unit tests again
# under AddressSanitizer with UndefinedBehaviorSanitizer, and the threaded
# tests under ThreadSanitizer, and each fuzzing harness (fuzz/) for 30 s.
source "$(dirname "$0")/scripts/setup.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
command -v jack_wait >/dev/null || install_missing "jack-example-tools?"
build build -- -DSYNTHSCOPE_TESTS=ON
build build-asan -- -DSYNTHSCOPE_TESTS=ON -DSYNTHSCOPE_SANITIZE=address -DSYNTHSCOPE_E2E=OFF
build build-tsan unit_tests -- -DSYNTHSCOPE_TESTS=ON -DSYNTHSCOPE_SANITIZE=thread -DSYNTHSCOPE_E2E=OFF
build build-fuzz fuzz_targets -- -DSYNTHSCOPE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

echo "== ThreadSanitizer: keys, blocks, the scope's pass and pictures on four threads; the recording's ring with a slow writer and its file read while written; a MIDI flood while draining"
tsan() { TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$ROOT/build-tsan/tests/$1" --gtest_filter="$2"; }
tsan engine_tests 'Stress.KeysBlocksAndPicturesOnFourThreads'
tsan recording_tests 'RecordRing.SlowWriterOnAnotherThread:Recording.TheFileIsReadableWhileTheTakeGoesOn'
tsan midi_tests 'MidiQueue.AFloodWhileDrainingEndsAtTheLastValueSent'
echo "== AddressSanitizer and UndefinedBehaviorSanitizer: unit tests"
(cd "$ROOT/build-asan" && ASAN_OPTIONS="detect_leaks=1" ctest --output-on-failure -j2 --timeout 600)
echo "== Fuzzing: the patch reader, the config file, MIDI bytes, the session manager's messages, the plugin's state"
(cd "$ROOT/build-fuzz" && ctest --output-on-failure -j2 -R '^Fuzz\.')
for log in "$ROOT"/build-fuzz/fuzz/fuzz-logs/*.log; do
  echo "$(basename "$log" .log): $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") runs"
done
echo "== Unit and end-to-end tests"
cd "$ROOT/build"
rm -f skipped.txt
status=0
ctest --output-on-failure -j2 --timeout 900 || status=$?
echo "== Skipped here, and why"
cat skipped.txt 2>/dev/null || echo "nothing"
exit "$status"
