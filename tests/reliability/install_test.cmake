# Installs the game into a temporary prefix and plays it from there, and from a copy of the prefix
# moved elsewhere (with the prefix itself gone and ROADMERE_CONTENT unset). The moved copy's content
# gains a scene that only it knows: the game starts in that scene only if it reads the content that
# lies next to its own program, not the source tree's nor the one of the prefix it was built for.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P install_test.cmake
file(REMOVE_RECURSE ${WORK})

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ROADMERE_CONTENT --unset=ROADMERE_DATA_DIR ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${err}")
endif()
foreach(f bin/roadmere share/roadmere/content/build.json share/roadmere/content/scenes/hub.json
          share/applications/roadmere.desktop share/icons/hicolor/scalable/apps/roadmere.svg)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "cmake --install did not put ${f} in place")
  endif()
endforeach()

# The desktop entry starts the installed program by name, with the installed icon.
file(STRINGS ${WORK}/prefix/share/applications/roadmere.desktop entry)
foreach(line "Type=Application" "Exec=roadmere" "Icon=roadmere")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line '${line}'")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${WORK}/prefix/share/applications/roadmere.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the desktop entry is not valid:\n${out}${err}")
  endif()
endif()

run(installed ${WORK}/prefix/bin/roadmere --headless --quiet --data-dir ${WORK}/data --frames 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game did not run:\n${out}")
endif()

# A copy of the installed tree elsewhere, with a scene of its own.
file(COPY ${WORK}/prefix/ DESTINATION ${WORK}/moved)
file(REMOVE_RECURSE ${WORK}/prefix)
set(content ${WORK}/moved/share/roadmere/content)
file(READ ${content}/build.json list)
string(REPLACE "\"scenes\": [" "\"scenes\": [\n    { \"name\": \"Moved copy\", \"file\": \"scenes/moved_copy.json\" }," list "${list}")
file(WRITE ${content}/build.json "${list}")
file(WRITE ${content}/scenes/moved_copy.json "{ \"objects\": [ { \"name\": \"Marker\" } ] }\n")

run(moved ${WORK}/moved/bin/roadmere --headless --quiet --data-dir ${WORK}/data --scene "Moved copy" --frames 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the moved copy did not find its own content:\n${out}")
endif()
run(moved ${WORK}/moved/bin/roadmere --headless --quiet --data-dir ${WORK}/data --frames 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the moved copy did not run:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
