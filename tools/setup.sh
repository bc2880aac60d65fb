#!/usr/bin/env bash
# Installs the Debian packages Roadmere needs to build, run and test, only those that are missing.
# Usage: tools/setup.sh [--tests | --reliability | --web]
#   --tests  adds what the test suite needs: Xvfb and friends, and the web build's toolchain and
#            libraries with headless Chromium for the browser test (tools/setup-web.sh)
#   --web    adds the web build's toolchain and libraries only
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libgles-dev libimgui-dev fonts-dejavu-core libgl1-mesa-dri libopenal-dev
  libbullet-dev libglm-dev nlohmann-json3-dev libsqlite3-dev libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xauth x11-utils imagemagick ccache)
fi
# --reliability adds what tools/reliability.sh needs: clang with libFuzzer and the sanitizers'
# runtimes, and the desktop-entry checker.
if [[ "${1:-}" == "--reliability" ]]; then
  packages+=(clang-14 libclang-rt-14-dev desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing missing Debian packages: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then sudo_cmd=(sudo); else
      echo "setup: not root and no sudo; install these yourself: ${missing[*]}" >&2; exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  echo "setup: done"
fi

# The web build's toolchain and libraries (a second run finds them in place at once).
case "${1:-}" in
  --tests|--web) "$(dirname "$0")/setup-web.sh" ;;
esac
