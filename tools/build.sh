#!/usr/bin/env bash
# Configures and builds one build folder.
#   tools/build.sh [folder] [extra cmake arguments...]
# The default folder is build/; warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja -DENGINE_WERROR=ON "$@" >/dev/null
cmake --build "$dir"
