#!/usr/bin/env bash
# Installs what is missing, builds the two programs into build/ (no tests),
# showing each file as it is compiled, and starts the synthesiser.
source "$(dirname "$0")/scripts/setup.sh"
install_missing "${BUILD_PACKAGES[@]}"
SHOW_PROGRESS=1 build build -- -DSYNTHSCOPE_TESTS=OFF
exec "$ROOT/build/synthscope" "$@"
