#!/usr/bin/env bash
# Builds the final configuration and runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset final >/dev/null
cmake --build --preset final --target Vantorin -j"$(nproc)"
exec build/final/Vantorin "$@"
