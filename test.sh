#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test (unit tests, scenario files, the
# window test under Xvfb, and the web version built and played by touch in headless Chromium).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh --tests
# Builds go through ccache (installed by the set-up): a second run, or a fresh checkout of the same
# sources in another folder, compiles only what changed, the sanitizer and web builds included.
cache=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  # The sanitizer builds carry debug information; its folder names must not keep a checkout in
  # another folder from sharing their cache (their stack traces then name that folder's files).
  export CCACHE_NOHASHDIR=1
  cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset release -DRM_WEB_TESTS=ON "${cache[@]}" >/dev/null
cmake --build --preset release -j"$(nproc)"
ctest --preset release -j"$(nproc)" "$@"
