# The game in a web browser: the `web` preset builds it with Debian's emscripten into
# build/web/site (the page, roadmere.js, roadmere.wasm and roadmere.data with the content).
#
# Included from the top CMakeLists before any package is looked for, so that every library comes
# from the web cache that tools/setup-web.sh fills (SDL2, Bullet, Dear ImGui and SQLite built for
# WebAssembly, the header-only nlohmann-json and GLM) and never from the host. What the `roadmere`
# target needs on top (the page's glue, the packed content, the link settings) is added once the
# top CMakeLists has made it.

if(DEFINED ENV{ROADMERE_WEB_CACHE})
  set(_rm_web_cache "$ENV{ROADMERE_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_rm_web_cache "$ENV{XDG_CACHE_HOME}/roadmere-web")
else()
  set(_rm_web_cache "$ENV{HOME}/.cache/roadmere-web")
endif()
set(RM_WEB_PREFIX "${_rm_web_cache}/prefix" CACHE PATH "The web build's libraries (made by tools/setup-web.sh)")
foreach(_rm_lib sdl2 bullet imgui sqlite stb)
  if(NOT EXISTS "${RM_WEB_PREFIX}/.stamp-${_rm_lib}")
    message(FATAL_ERROR "The web build's libraries are not in ${RM_WEB_PREFIX}: run tools/setup-web.sh first")
  endif()
endforeach()

# Packages are looked for in the prefix first (emscripten's own folder has an SDL2 entry that
# would download its port); pkg-config sees no host .pc file.
list(PREPEND CMAKE_FIND_ROOT_PATH "${RM_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${RM_WEB_PREFIX}")
set(SDL2_DIR "${RM_WEB_PREFIX}/lib/cmake/SDL2")
set(ENV{PKG_CONFIG_LIBDIR} "${RM_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# What the window build would look for on the host: the browser's WebGL 2 stands for GLESv2, and
# Dear ImGui's backend sources are the ones unpacked with the library.
set(RM_GLES_LIBRARY GLESv2 CACHE STRING "The web build's GLES library (emscripten's WebGL)")
set(RM_IMGUI_BACKEND_DIR "${RM_WEB_PREFIX}/share/imgui/backends" CACHE PATH "")
set(RM_IMGUI_BACKEND_HEADERS "${RM_WEB_PREFIX}/include/imgui/backends" CACHE PATH "")

# Emscripten's optimiser runs on node and needs Debian's acorn, also when built without the preset.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The engine reports bad content files through exceptions (JSON parsing), so they stay on. This
# emscripten's C++ library (libc++ 13) has coroutines only as <experimental/coroutine> and lacks
# std::bit_cast: web/compat fills both in. Warning options that only g++ knows are left to it.
add_compile_options(-fexceptions -Wno-unknown-warning-option
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

set(RM_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
find_file(RM_WEB_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "The interface font packed with the web build (fonts-dejavu-core)")
if(NOT RM_WEB_FONT)
  message(FATAL_ERROR "DejaVuSans.ttf not found (Debian package fonts-dejavu-core; tools/setup-web.sh installs it)")
endif()

function(rm_web_finish)
  if(NOT TARGET roadmere)
    return()
  endif()
  set(site ${CMAKE_BINARY_DIR}/site)
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  set(pre_js ${RM_WEB_DIR}/src/pre.js)
  set_target_properties(roadmere PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX ".js"
                                            LINK_DEPENDS "${pre_js};${RM_WEB_DIR}/src/library_page.js;${content}")
  target_link_options(roadmere PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # emscripten's functions that SDL's own JavaScript calls (a file: their names start with $).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${RM_WEB_DIR}/src/library_funcs.json
    "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
    "SHELL:--pre-js ${pre_js}"
    # The page's own answers to what the game asks of the browser (the pixel ratio it draws at).
    "SHELL:--js-library ${RM_WEB_DIR}/src/library_page.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${RM_WEB_FONT}@/fonts/DejaVuSans.ttf")

  # The page around the game, and what the page reads to show its loading bar.
  file(GLOB page CONFIGURE_DEPENDS ${RM_WEB_DIR}/page/*)
  set(copied)
  foreach(f ${page})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${site}/${name}
                       DEPENDS ${f} VERBATIM)
    list(APPEND copied ${site}/${name})
  endforeach()
  # The game's icon, for the page, its manifest and the reminder's notification.
  set(icon ${CMAKE_SOURCE_DIR}/packaging/roadmere.svg)
  add_custom_command(OUTPUT ${site}/icon.svg COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon} ${site}/icon.svg
                     DEPENDS ${icon} VERBATIM)
  list(APPEND copied ${site}/icon.svg)
  add_custom_target(web_page ALL DEPENDS ${copied})
  # The build's version and file list, for the page and its service worker: again whenever the
  # game, the page or the worker changes.
  set(sw ${RM_WEB_DIR}/src/sw.js)
  add_custom_command(OUTPUT ${site}/files.json ${site}/sw.js
                     COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DPAGE=${RM_WEB_DIR}/page -DSW=${sw} -DICON=${icon}
                             -P ${RM_WEB_DIR}/list_files.cmake
                     DEPENDS roadmere ${page} ${sw} ${icon} ${RM_WEB_DIR}/list_files.cmake VERBATIM)
  add_custom_target(web_version ALL DEPENDS ${site}/files.json ${site}/sw.js)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL rm_web_finish)
