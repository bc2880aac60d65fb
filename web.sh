#!/usr/bin/env bash
# Builds the game for the web browser and serves it on http://127.0.0.1:8080/ (Ctrl+C stops).
# Sets up what is missing first (tools/setup-web.sh). Usage: ./web.sh [--port N]
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-web.sh
cmake --preset web >/dev/null
cmake --build --preset web -j"${RM_JOBS:-$(nproc)}"
exec node web/serve.mjs build/web/site "$@"
