#!/usr/bin/env bash
# Sets everything up and runs the game: in a window when there is a display,
# headless otherwise (see README.md for the environment variables).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${GAME_HEADLESS:-}" ]; then
  export GAME_HEADLESS=1
fi
if [ -n "${GAME_HEADLESS:-}" ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export GAME_MAX_FRAMES="${GAME_MAX_FRAMES:-120}"
fi
exec build/game_gp2x "$@"
