#!/usr/bin/env bash
# Sets up what is missing, builds the game and starts it. Extra arguments go to the game
# (see ./play.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target roadmere
exec build/release/roadmere "$@"
