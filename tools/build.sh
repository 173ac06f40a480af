#!/usr/bin/env bash
# Configures and builds one build folder.
#   tools/build.sh [folder] [extra cmake arguments...]
# The default folder is build/; warnings are errors.  Everything is built
# unless TARGETS names the targets to build (separated by blanks).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja -DENGINE_WERROR=ON "$@" >/dev/null
if [ -n "${TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$dir" --target $TARGETS
else
  cmake --build "$dir"
fi
