#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test (unit tests, scenario files and
# the window test under Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh --tests
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
ctest --preset release -j"$(nproc)" "$@"
