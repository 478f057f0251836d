#!/usr/bin/env bash
# Builds the final configuration and runs the game. Building the program
# builds every asset it reads (Assets/); only the packages the build and the
# game need are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake --preset final >/dev/null
cmake --build --preset final --target Vantorin -j"$(nproc)"
exec build/final/Vantorin "$@"
