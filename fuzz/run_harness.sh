#!/bin/sh
# Runs one harness as its test: run_harness.sh LOG HARNESS [libFuzzer's arguments...].
# libFuzzer's whole output is kept in LOG (the runs made are its
# stat::number_of_executed_units line); a failure prints its end, with the
# report and where the input was kept.
log=$1
shift
"$@" >"$log" 2>&1
status=$?
grep -E '^stat::number_of_executed_units|^#[0-9]+[[:space:]]+DONE' "$log"
if [ "$status" -ne 0 ]; then
  tail -n 80 "$log"
fi
exit "$status"
