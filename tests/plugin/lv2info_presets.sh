#!/bin/sh
# lv2info, lilv's own lister, lists a preset for every factory sound, by its
# label: the file's name without .patch, '-' and '_' as spaces, its first
# letter a capital ("slow-drift.patch" is "Slow drift").
lv2info=$1
bundle=$(cd "$2" && pwd) || exit 1
patches=$3
listed=$(LV2_PATH="$(dirname "$bundle")" "$lv2info" urn:synthscope:plugin | awk '
  /^\tPresets:/ { presets = 1; next }
  presets && /^\t\t/ { presets = 0 }
  presets && /^\t[^ \t]/ { presets = 0 }
  presets { sub(/^[ \t]+/, ""); print }')
status=0
count=0
for file in "$patches"/*.patch; do
  [ -e "$file" ] || continue
  count=$((count + 1))
  label=$(basename "$file" .patch | tr -- '-_' '  ' | awk '{ print toupper(substr($0, 1, 1)) substr($0, 2) }')
  if ! printf '%s\n' "$listed" | grep -qxF "$label"; then
    echo "lv2info lists no preset \"$label\" (from $file)"
    status=1
  fi
done
shown=$(printf '%s\n' "$listed" | grep -c .)
if [ "$shown" -ne "$count" ]; then
  echo "lv2info lists $shown presets for $count sounds"
  status=1
fi
[ "$status" -eq 0 ] || printf 'it lists:\n%s\n' "$listed"
exit "$status"
