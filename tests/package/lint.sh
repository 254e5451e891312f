#!/bin/sh
# What Debian's checkers say of what the package carries, each failing on
# any complaint: lint.sh man BUILD | desktop SOURCE | lintian BUILD.
set -u
case $1 in
man)
  # groff with every warning on, and mandoc's lint, on each page as installed.
  status=0
  for page in "$2"/packaging/*.1; do
    out=$( (groff -ww -z -man "$page"; mandoc -T lint "$page") 2>&1)
    [ -z "$out" ] || { printf '%s\n' "$out"; status=1; }
  done
  exit $status ;;
desktop)
  out=$(desktop-file-validate "$2/share/synthscope.desktop" 2>&1)
  printf '%s\n' "$out"
  [ -z "$out" ] ;;
lintian)
  # The package made afresh, then lintian: no error (warnings are listed).
  cd "$2" && rm -f synthscope_*.deb && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
  out=$(lintian --tag-display-limit 0 synthscope_*.deb 2>&1 | grep -v "running with root privileges")
  printf '%s\n' "$out"
  ! printf '%s\n' "$out" | grep -q "^E: " ;;
*)
  echo "usage: lint.sh man BUILD | desktop SOURCE | lintian BUILD" >&2
  exit 2 ;;
esac
