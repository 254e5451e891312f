#!/bin/sh
# lv2_validate on the bundle: passes only when it reports no error at all
# (it exits 0 even with errors on some versions, so its count is read).
validate=$1
bundle=$2
out=$(LV2_PATH="$(dirname "$bundle")" "$validate" "$bundle"/*.ttl 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] && printf '%s\n' "$out" | grep -q "^Found 0 errors"
