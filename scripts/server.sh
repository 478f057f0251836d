#!/usr/bin/env bash
# Builds the development configuration and runs the game server. Clients on
# this machine or the local network find it by broadcast: start the
# development build (build/dev/Vantorin, or scripts/play.sh for the final
# one, which plays offline) in another terminal. Extra arguments go to the
# server; Ctrl-C ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake --preset dev >/dev/null
cmake --build --preset dev --target Vantorin -j4
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
exec build/dev/Vantorin --server "$@"
