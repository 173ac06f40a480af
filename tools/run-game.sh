#!/usr/bin/env bash
# Sets everything up and runs the game: in a window when there is a display;
# headless otherwise, playing the demo script (tools/demo-input.txt) on a pinned
# clock and saving a few frames as PNG files, whose names it prints.  See
# README.md for the environment variables.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${GAME_HEADLESS:-}" ]; then
  export GAME_HEADLESS=1
fi
if [ -n "${GAME_HEADLESS:-}" ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export GAME_INPUT_SCRIPT="${GAME_INPUT_SCRIPT:-$PWD/tools/demo-input.txt}"
  export GAME_CLOCK_MS="${GAME_CLOCK_MS:-100000}"
  export GAME_MAX_FRAMES="${GAME_MAX_FRAMES:-400}"
  export GAME_SAVE_FRAMES="${GAME_SAVE_FRAMES:-3,60,187,215,268}"
  export GAME_FRAME_DIR="${GAME_FRAME_DIR:-$PWD/build/frames}"
  mkdir -p "$GAME_FRAME_DIR"
fi
exec build/game_gp2x "$@"
