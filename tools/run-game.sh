#!/usr/bin/env bash
# Sets everything up and runs the game:
#   tools/run-game.sh [game_gp2x | game_wince | game_win32] [arguments...]
# The handheld's program unless another is named first.  In a window when
# there is a display; headless otherwise, playing the program's demo script
# (tools/demo-input.txt, tools/demo-input-wince.txt, or
# tools/demo-input-desktop.txt with the desktop's keys) on a pinned clock and
# saving a few frames as PNG files, whose names it prints.  game_wince keeps
# its device (the error log in Temp/ErrorLog.txt) in build/device unless
# GAME_DEVICE_ROOT names another folder.  See README.md for the environment
# variables.
set -euo pipefail
cd "$(dirname "$0")/.."
program=game_gp2x
case "${1:-}" in
  game_gp2x|game_wince|game_win32) program="$1"; shift ;;
esac
demo=tools/demo-input.txt
if [ "$program" = game_wince ]; then
  demo=tools/demo-input-wince.txt
  export GAME_DEVICE_ROOT="${GAME_DEVICE_ROOT:-$PWD/build/device}"
elif [ "$program" = game_win32 ]; then
  demo=tools/demo-input-desktop.txt
  # Mesa's software renderer without its shader cache: the same frames every run.
  export MESA_SHADER_CACHE_DISABLE="${MESA_SHADER_CACHE_DISABLE:-true}"
  export GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}"
fi
tools/install-deps.sh
# Only the program: the tests are built by tools/test.sh.
TARGETS="$program" tools/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${GAME_HEADLESS:-}" ]; then
  export GAME_HEADLESS=1
fi
if [ -n "${GAME_HEADLESS:-}" ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export GAME_INPUT_SCRIPT="${GAME_INPUT_SCRIPT:-$PWD/$demo}"
  export GAME_CLOCK_MS="${GAME_CLOCK_MS:-100000}"
  export GAME_MAX_FRAMES="${GAME_MAX_FRAMES:-400}"
  export GAME_SAVE_FRAMES="${GAME_SAVE_FRAMES:-3,60,187,215,268}"
  export GAME_FRAME_DIR="${GAME_FRAME_DIR:-$PWD/build/frames}"
  mkdir -p "$GAME_FRAME_DIR"
fi
exec "build/$program" "$@"
