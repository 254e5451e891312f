#!/bin/sh
# What lv2info, lilv's own lister, shows a user of the gate's and the
# envelope's ports: index, symbol, minimum, maximum and default, as appended
# after the first ports (numbers as lv2info prints them).
lv2info=$1
bundle=$(cd "$2" && pwd) || exit 1
listed=$(LV2_PATH="$(dirname "$bundle")" "$lv2info" urn:synthscope:plugin | awk '
  /^\tPort [0-9]+:/ { index_ = $2; sub(":", "", index_) }
  /^\t\tSymbol:/ { symbol = $2 }
  /^\t\tMinimum:/ { min = $2 }
  /^\t\tMaximum:/ { max = $2 }
  /^\t\tDefault:/ { print index_, symbol, min, max, $2 }')
status=0
while read -r expected; do
  if ! printf '%s\n' "$listed" | grep -qxF "$expected"; then
    echo "lv2info does not list: $expected"
    status=1
  fi
done <<'PORTS'
17 gate 0.000000 1.000000 1.000000
18 attack 0.000000 1.270000 0.005000
19 decay 0.000000 2.540000 0.300000
20 sustain 0.000000 1.000000 1.000000
21 release 0.000000 2.540000 0.050000
22 velocity 0.000000 1.000000 1.000000
23 bend 0.000000 24.000000 2.000000
PORTS
[ "$status" -eq 0 ] || printf 'it lists (index symbol minimum maximum default):\n%s\n' "$listed"
exit "$status"
