# The game in a window: SDL2 for the window, input, sound and app events, OpenGL ES 3.0 for
# drawing, and Dear ImGui (Debian's library, with its SDL2 and OpenGL3 backends compiled here) to
# draw the engine's widgets. Included by the top CMakeLists after the `roadmere` target exists.
find_package(SDL2 REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_library(RM_GLES_LIBRARY GLESv2 REQUIRED)
find_path(RM_IMGUI_BACKEND_DIR imgui_impl_opengl3.cpp
          PATHS /usr/share/doc/libimgui-dev/examples/backends
          DOC "Folder with Dear ImGui's imgui_impl_sdl.cpp and imgui_impl_opengl3.cpp")
find_path(RM_IMGUI_BACKEND_HEADERS imgui_impl_opengl3.h PATHS /usr/include/imgui/backends)
if(NOT RM_IMGUI_BACKEND_DIR OR NOT RM_IMGUI_BACKEND_HEADERS)
  message(FATAL_ERROR "Dear ImGui's SDL2 and OpenGL3 backend sources were not found (package libimgui-dev); "
                      "set RM_IMGUI_BACKEND_DIR, or build with -DRM_WINDOW=OFF for the headless game only")
endif()

# ImGui's own code, built as it comes: our warning flags are for our code.
add_library(rm_imgui_backends STATIC ${RM_IMGUI_BACKEND_DIR}/imgui_impl_sdl.cpp
                                     ${RM_IMGUI_BACKEND_DIR}/imgui_impl_opengl3.cpp)
target_compile_definitions(rm_imgui_backends PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_include_directories(rm_imgui_backends PRIVATE ${RM_IMGUI_BACKEND_HEADERS})
target_link_libraries(rm_imgui_backends PUBLIC PkgConfig::IMGUI SDL2::SDL2 ${RM_GLES_LIBRARY})

# Our backends: one folder each, left out of the headless layer libraries.
file(GLOB_RECURSE rm_window_srcs CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/engine/render/gles3/*.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/audio/sdl/*.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/input/sdl/*.cpp)
add_library(rm_window STATIC ${rm_window_srcs})
target_compile_options(rm_window PRIVATE ${RM_WARNINGS})
target_link_libraries(rm_window PUBLIC rm_engine rm_imgui_backends)

target_link_libraries(roadmere PRIVATE rm_window)
target_compile_definitions(roadmere PRIVATE RM_HAS_WINDOW)

# The window test: the game under its own Xvfb, through a short tour, with screenshots checked.
# Added once the rest of the build (and its testing switch) has been read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${CMAKE_SOURCE_DIR}/tests/window/window_tests.cmake)
