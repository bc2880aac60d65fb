#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test (unit tests, scenario files, the
# window test under Xvfb, and the web version built and played by touch in headless Chromium).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh --tests
cmake --preset release -DRM_WEB_TESTS=ON >/dev/null
cmake --build --preset release -j"$(nproc)"
ctest --preset release -j"$(nproc)" "$@"
