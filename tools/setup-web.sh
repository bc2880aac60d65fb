#!/usr/bin/env bash
# Sets up what the web build needs, only what is missing:
#   - Debian packages: emscripten, Chromium (for the browser test), node and npm, and the tools to
#     unpack Debian source packages and make SQLite's single-file source;
#   - a deb-src entry for Debian's own archive (roadmere-deb-src in /etc/apt/sources.list.d/),
#     mirroring the Debian entries the machine already has;
#   - SDL2, Bullet, Dear ImGui and SQLite from Debian's source packages, built for WebAssembly with
#     emscripten into the web cache ($ROADMERE_WEB_CACHE, else ~/.cache/roadmere-web), together
#     with the header-only nlohmann-json and GLM;
#   - playwright-core from npm (web/package-lock.json) in the same cache.
# A second run finds everything in place and returns in a moment.
# Usage: tools/setup-web.sh [--print-cache]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ROADMERE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/roadmere-web}"
if [[ "${1:-}" == "--print-cache" ]]; then echo "$cache"; exit 0; fi

prefix="$cache/prefix"   # what the game's web build links against
srcdir="$cache/src"      # unpacked Debian source packages
njobs="${RM_JOBS:-$(nproc)}"
(( njobs > 6 )) && njobs=6
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"  # emscripten's optimiser needs acorn

say() { echo "setup-web: $*"; }

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then sudo_cmd=(sudo); else sudo_cmd=(false); fi
fi
as_root() {
  if ! "${sudo_cmd[@]}" "$@"; then
    echo "setup-web: could not run as root: $*" >&2
    exit 1
  fi
}

# --- Debian packages ---------------------------------------------------------------------------
packages=(emscripten chromium dpkg-dev xz-utils tcl gcc libc6-dev cmake make pkg-config
          nlohmann-json3-dev libglm-dev libstb-dev libtinygltf-dev fonts-dejavu-core)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
apt_updated=0
if [[ ${#missing[@]} -gt 0 ]]; then
  say "installing missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  apt_updated=1
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- deb-src entry for Debian's archive ---------------------------------------------------------
# Prints deb-src versions of the machine's Debian entries, from deb822 files and one-line lists.
debian_src_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e "$f" && "$(basename "$f")" != roadmere-deb-src.sources ]] || continue
    awk -v RS= -v ORS='\n\n' '
      /(^|\n)Types:[^\n]*deb/ && /debian-archive-keyring|deb\.debian\.org|\/debian(-security)?(\n|[ \/])/ \
        && !/(^|\n)Enabled: *no/ {
        n = split($0, lines, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
          if (lines[i] ~ /^#/) continue
          out = out lines[i] "\n"
        }
        printf "%s\n", out
      }' "$f"
  done
}
debian_src_lines() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e "$f" ]] || continue
    grep -E '^deb[[:space:]]' "$f" | grep -E '/debian(-security)?/?[[:space:]]' | sed 's/^deb/deb-src/' || true
  done
}
have_sources() { apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2'; }

fetch_sources() {
  if ! have_sources; then
    local d=/etc/apt/sources.list.d
    if [[ ! -e $d/roadmere-deb-src.sources && ! -e $d/roadmere-deb-src.list ]]; then
      local entries lines
      entries="$(debian_src_entries)"
      lines="$(debian_src_lines)"
      if [[ -n "$entries" ]]; then
        say "adding a deb-src entry for Debian's archive ($d/roadmere-deb-src.sources)"
        printf '# Source packages of Debian'"'"'s archive, for the web build (tools/setup-web.sh).\n%s\n' \
          "$entries" | as_root tee "$d/roadmere-deb-src.sources" >/dev/null
      elif [[ -n "$lines" ]]; then
        say "adding a deb-src entry for Debian's archive ($d/roadmere-deb-src.list)"
        printf '# Source packages of Debian'"'"'s archive, for the web build (tools/setup-web.sh).\n%s\n' \
          "$lines" | as_root tee "$d/roadmere-deb-src.list" >/dev/null
      else
        echo "setup-web: no Debian entry in the apt sources to mirror as deb-src" >&2
        exit 1
      fi
    fi
    as_root apt-get update -qq
    apt_updated=1
    have_sources || { echo "setup-web: apt finds no source package libsdl2" >&2; exit 1; }
  fi
  mkdir -p "$srcdir"
  local pkg
  for pkg in "$@"; do
    if ! compgen -G "$srcdir/$pkg-[0-9]*/" >/dev/null; then
      say "fetching the Debian source package $pkg"
      (cd "$srcdir" && apt-get source -qq -o APT::Sandbox::User=root "$pkg" >/dev/null)
    fi
  done
}

src_of() { compgen -G "$srcdir/$1-[0-9]*/" | head -n1 | sed 's:/$::'; }

# --- WebAssembly libraries ---------------------------------------------------------------------
# Each library is built once per recipe; bump a recipe's tag when its build changes.
emver="$(emcc --version 2>/dev/null | head -n1 | sed 's/.* \([0-9][0-9.]*\).*/\1/')"
stamp_ok() { [[ -f "$prefix/.stamp-$1" && "$(cat "$prefix/.stamp-$1")" == "$2 emscripten-$emver" ]]; }
stamp_set() { echo "$2 emscripten-$emver" >"$prefix/.stamp-$1"; }
webflags="-O2"

# SDL2 is compiled straight from its sources with SDL's own configuration for emscripten
# (include/SDL_config_emscripten.h): SDL's CMake would spend minutes on configure checks, each one
# a full emscripten link. The folders are the ones SDL's CMake picks for a build without threads.
sdl2_dirs=(src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten src/cpuinfo
           src/dynapi src/events src/file src/filesystem/emscripten src/haptic src/haptic/dummy
           src/hidapi src/joystick src/joystick/emscripten src/libm src/loadso/dummy src/locale
           src/locale/emscripten src/misc src/misc/emscripten src/power src/power/emscripten
           src/render src/render/opengles2 src/render/software src/sensor src/sensor/dummy
           src/stdlib src/thread src/thread/generic src/timer src/timer/unix src/video
           src/video/emscripten src/video/yuv2rgb)

build_sdl2() {
  local tag="sdl2-r2" s; stamp_ok sdl2 "$tag" && return
  fetch_sources libsdl2; s="$(src_of libsdl2)"
  local version; version="$(sed -n 's/^Version: *//p' "$s"/SDL2.[s]pec | head -n1)"
  say "building SDL2 $version for the web ($(basename "$s"))"
  local b="$cache/build/sdl2"; rm -rf "$b"; mkdir -p "$b"
  local d f o objs=()
  : >"$b.log"
  for d in "${sdl2_dirs[@]}"; do
    for f in "$s/$d"/*.c; do
      o="$b/$(echo "${f#"$s/src/"}" | tr / _).o"
      objs+=("$o")
      # No dynamic loading, as SDL's CMake decides for the web.
      emcc $webflags -DNDEBUG -DSDL_LOADSO_DUMMY -I"$s/include" -c "$f" -o "$o" >>"$b.log" 2>&1 &
      while (( $(jobs -rp | wc -l) >= njobs )); do wait -n || { tail -30 "$b.log"; exit 1; }; done
    done
  done
  while (( $(jobs -rp | wc -l) > 0 )); do wait -n || { tail -30 "$b.log"; exit 1; }; done
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/lib/cmake/SDL2" "$prefix/include/SDL2"
  rm -f "$prefix/lib/libSDL2.a"
  emar rcs "$prefix/lib/libSDL2.a" "${objs[@]}"
  install -m 0644 "$s"/include/*.h "$prefix/include/SDL2/"
  cat >"$prefix/lib/pkgconfig/sdl2.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: sdl2
Description: Simple DirectMedia Layer, built for WebAssembly
Version: $version
Libs: -L\${libdir} -lSDL2
Cflags: -I\${includedir} -I\${includedir}/SDL2
EOF
  # The targets and variables that Debian's SDL2 package gives find_package(SDL2).
  cat >"$prefix/lib/cmake/SDL2/SDL2Config.cmake" <<'EOF'
# SDL2 built for WebAssembly by tools/setup-web.sh: a static library only.
get_filename_component(_sdl2_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(SDL2_PREFIX "${_sdl2_prefix}")
set(SDL2_INCLUDE_DIR "${_sdl2_prefix}/include/SDL2")
set(SDL2_INCLUDE_DIRS "${_sdl2_prefix}/include;${_sdl2_prefix}/include/SDL2")
set(SDL2_LIBDIR "${_sdl2_prefix}/lib")
set(SDL2_LIBRARIES SDL2::SDL2)
set(SDL2_STATIC_LIBRARIES SDL2::SDL2-static)
foreach(_sdl2_target SDL2::SDL2 SDL2::SDL2-static)
  if(NOT TARGET ${_sdl2_target})
    add_library(${_sdl2_target} STATIC IMPORTED)
    set_target_properties(${_sdl2_target} PROPERTIES
      IMPORTED_LOCATION "${_sdl2_prefix}/lib/libSDL2.a"
      INTERFACE_INCLUDE_DIRECTORIES "${SDL2_INCLUDE_DIRS}")
  endif()
endforeach()
if(NOT TARGET SDL2::SDL2main)
  add_library(SDL2::SDL2main INTERFACE IMPORTED)
endif()
set(SDL2_FOUND TRUE)
EOF
  cat >"$prefix/lib/cmake/SDL2/SDL2ConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "$version")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION OR NOT PACKAGE_FIND_VERSION_MAJOR EQUAL 2)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
EOF
  stamp_set sdl2 "$tag"
}

build_bullet() {
  local tag="bullet-r1" s; stamp_ok bullet "$tag" && return
  fetch_sources bullet; s="$(src_of bullet)"
  say "building Bullet for the web ($(basename "$s"))"
  local b="$cache/build/bullet"; rm -rf "$b"
  # Single precision, as Debian's libbullet-dev that the desktop build uses.
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS="$webflags" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON >"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  cmake --build "$b" -j"$njobs" >>"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1
  stamp_set bullet "$tag"
}

build_imgui() {
  local tag="imgui-r2" s; stamp_ok imgui "$tag" && return
  fetch_sources imgui; s="$(src_of imgui)"
  say "building Dear ImGui for the web ($(basename "$s"))"
  local b="$cache/build/imgui"; rm -rf "$b"; mkdir -p "$b"
  local f objs=()
  # The library as Debian's libimgui.a, with the stb parts compiled in (no libstb here).
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo misc/cpp/imgui_stdlib; do
    em++ $webflags -I"$s" -c "$s/$f.cpp" -o "$b/$(basename "$f").o" &
    objs+=("$b/$(basename "$f").o")
    while (( $(jobs -rp | wc -l) >= njobs )); do wait -n; done
  done
  wait
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include/imgui/backends" "$prefix/share/imgui/backends"
  rm -f "$prefix/lib/libimgui.a"
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  install -m 0644 "$s"/*.h "$s"/misc/cpp/*.h "$prefix/include/imgui/"
  install -m 0644 "$s"/backends/*.h "$prefix/include/imgui/backends/"
  # The backend sources a program compiles itself (Debian ships them as examples).
  install -m 0644 "$s"/backends/imgui_impl_sdl.cpp "$s"/backends/imgui_impl_opengl3.cpp \
    "$prefix/share/imgui/backends/"
  cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui, built for WebAssembly
Version: 1.86
Requires: stb
Libs: -L\${libdir} -limgui
Cflags: -I\${includedir}
EOF
  stamp_set imgui "$tag"
}

build_sqlite() {
  local tag="sqlite-r1" s; stamp_ok sqlite "$tag" && return
  fetch_sources sqlite3; s="$(src_of sqlite3)"
  say "building SQLite for the web ($(basename "$s"))"
  local b="$cache/build/sqlite"; rm -rf "$b"; mkdir -p "$b"
  # The single-file source is made by the host's tools (tclsh, cc); only it is built for the web.
  (cd "$b" && "$s/configure" --disable-tcl --disable-readline >"$b.log" 2>&1 \
     && make -j"$njobs" sqlite3.c sqlite3.h >>"$b.log" 2>&1) || { tail -30 "$b.log"; exit 1; }
  # One thread, no extensions to load, no memory statistics: what the game's store needs.
  emcc $webflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED -c "$b/sqlite3.c" -o "$b/sqlite3.o" >>"$b.log" 2>&1 \
    || { tail -30 "$b.log"; exit 1; }
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  install -m 0644 "$b/sqlite3.h" "$s/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null \
    || install -m 0644 "$b/sqlite3.h" "$prefix/include/"
  stamp_set sqlite "$tag"
}

# stb, as Debian's libstb-dev has it: the headers, and a library with the implementations the
# game uses (writing PNG screenshots, reading pictures).
build_stb() {
  local tag="stb-r1"; stamp_ok stb "$tag" && return
  say "building stb for the web (libstb-dev's headers)"
  local b="$cache/build/stb"; rm -rf "$b"; mkdir -p "$b" "$prefix/include" "$prefix/lib/pkgconfig"
  ln -sfn /usr/include/stb "$prefix/include/stb"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n' >"$b/image.c"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$b/image_write.c"
  emcc $webflags -I"$prefix/include/stb" -c "$b/image.c" -o "$b/image.o" >"$b.log" 2>&1 \
    && emcc $webflags -I"$prefix/include/stb" -c "$b/image_write.c" -o "$b/image_write.o" >>"$b.log" 2>&1 \
    || { tail -30 "$b.log"; exit 1; }
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "$b/image.o" "$b/image_write.o"
  cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/stb

Name: stb
Description: single-file image libraries, built for WebAssembly
Version: 0.0
Libs: -L\${libdir} -lstb
Cflags: -I\${includedir}
EOF
  stamp_set stb "$tag"
}

# The header-only libraries come from the host's Debian packages: their headers are linked into
# the prefix on their own, so that no other host header is seen by the web build.
link_header_libraries() {
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
  ln -sfn /usr/include/glm "$prefix/include/glm"
  # The glTF importer's library is one header (its code compiled by the engine's model_gltf.cpp).
  ln -sfn /usr/include/tiny_gltf.h "$prefix/include/tiny_gltf.h"
  rm -rf "$prefix/share/cmake/nlohmann_json"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"
}

# --- npm packages for the browser test ----------------------------------------------------------
install_node_modules() {
  local want have
  want="$(sha256sum "$root/web/package-lock.json" | cut -d' ' -f1)"
  have="$(cat "$cache/node/.lock-sha" 2>/dev/null || true)"
  [[ "$want" == "$have" && -d "$cache/node/node_modules/playwright-core" && -d "$cache/node/node_modules/gltf-validator" ]] && return
  say "installing the browser test's and the model check's npm packages into $cache/node"
  mkdir -p "$cache/node"
  cp "$root/web/package.json" "$root/web/package-lock.json" "$cache/node/"
  (cd "$cache/node" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  echo "$want" >"$cache/node/.lock-sha"
}

mkdir -p "$prefix" "$cache/build"
start=$SECONDS
build_sdl2
build_bullet
build_imgui
build_sqlite
build_stb
link_header_libraries
install_node_modules
(( SECONDS - start > 2 )) && say "done in $((SECONDS - start)) s (cache: $cache)"
exit 0
