# The window test: builds a content folder from the game's own plus the window test's scenes,
# runs the game under its own Xvfb through a scenario that saves screenshots, then checks every
# screenshot shows something (not one flat colour) and that each differs from the one before it.
#
#   cmake -DGAME=roadmere -DSRC=source-dir -DWORK=scratch-dir -DSCN=tour.scn -P run_window_test.cmake
# With -DCHECK=script.py the screenshots are instead handed to that script, which passes or fails.
foreach(v GAME SRC WORK SCN)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_window_test.cmake needs -D${v}=...")
  endif()
endforeach()
find_program(XVFB_RUN xvfb-run)
find_program(IDENTIFY identify)
find_program(COMPARE compare)
if(NOT XVFB_RUN OR NOT IDENTIFY OR NOT COMPARE)
  message(FATAL_ERROR "the window test needs xvfb-run and ImageMagick (tools/setup.sh --tests installs them)")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/shots ${WORK}/data)
file(COPY ${SRC}/content/ DESTINATION ${WORK}/content)
file(COPY ${SRC}/tests/window/content/scenes/ DESTINATION ${WORK}/content/scenes)
file(COPY ${SRC}/tests/window/content/templates/ DESTINATION ${WORK}/content/templates)

# The game's materials plus the test's.
file(READ ${WORK}/content/materials.json materials)
file(READ ${SRC}/tests/window/content/materials.json extra)
string(JSON n LENGTH "${extra}")
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  string(JSON key MEMBER "${extra}" ${i})
  string(JSON value GET "${extra}" ${key})
  string(JSON materials SET "${materials}" ${key} "${value}")
endforeach()
file(WRITE ${WORK}/content/materials.json "${materials}")

# The game's build list, then the test's scenes after it (so every game scene keeps its index).
file(READ ${WORK}/content/build.json build)
foreach(scene "WindowStreet;scenes/window_street.json" "WindowWidgets;scenes/window_widgets.json"
              "WindowPlate;scenes/window_plate.json")
  list(GET scene 0 name)
  list(GET scene 1 path)
  string(JSON count LENGTH "${build}" scenes)
  string(JSON build SET "${build}" scenes ${count} "{\"name\": \"${name}\", \"file\": \"${path}\"}")
endforeach()
file(WRITE ${WORK}/content/build.json "${build}")

# Sound goes to a file instead of a sound card, so that it can be checked too: OpenAL Soft's wave
# writer, 44.1 kHz stereo floats after a short header. Two xvfb-run -a started at the same moment
# (tests run in parallel) can pick the same display; the loser is started again.
file(WRITE ${WORK}/alsoft.conf "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = float32\n\n[wave]\nfile = ${WORK}/sound.wav\n")
foreach(attempt 1 2 3)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ALSOFT_CONF=${WORK}/alsoft.conf ALSOFT_DRIVERS=wave
            ${XVFB_RUN} -a -s "-screen 0 2400x1200x24" ${GAME} --window --no-vsync --width 960 --height 540
            --scenario ${SCN} --content-dir ${WORK}/content --data-dir ${WORK}/data --screenshot-dir ${WORK}/shots
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)
  if(NOT err MATCHES "Xvfb failed to start|Server is already active")
    break()
  endif()
  file(REMOVE_RECURSE ${WORK}/data ${WORK}/shots)
  file(MAKE_DIRECTORY ${WORK}/shots ${WORK}/data)
endforeach()
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game failed under Xvfb (${rc}):\n${err}")
endif()

if(DEFINED CHECK)
  file(GLOB shots ${WORK}/shots/*.png)
  if(NOT shots)
    message(FATAL_ERROR "the scenario saved no screenshot")
  endif()
  find_program(PYTHON3 python3 REQUIRED)
  foreach(shot ${shots})
    execute_process(COMMAND ${PYTHON3} ${CHECK} ${shot} RESULT_VARIABLE crc)
    if(NOT crc EQUAL 0)
      message(FATAL_ERROR "${CHECK} failed on ${shot}")
    endif()
  endforeach()
  return()
endif()

# The music was heard: the sound written after the first second is not silence.
if(NOT EXISTS ${WORK}/sound.wav)
  message(FATAL_ERROR "no sound was written (OpenAL's wave writer made no file)")
endif()
file(SIZE ${WORK}/sound.wav sound_bytes)
if(sound_bytes LESS 400000)
  message(FATAL_ERROR "only ${sound_bytes} bytes of sound were written")
endif()
file(READ ${WORK}/sound.wav sound HEX OFFSET 352800 LIMIT 65536)
if(NOT sound MATCHES "[1-9a-f]")
  message(FATAL_ERROR "the sound written is silence")
endif()
message("sound: ${sound_bytes} bytes, not silent")

# The screenshots in the order they were taken, each with the scene it was taken in.
string(REGEX MATCHALL "scenario: (scene '[^']*'|screenshot [^\n]+)" lines "${out}")
set(scene "")
set(shots "")
set(scenes "")
foreach(l ${lines})
  if(l MATCHES "^scenario: scene '(.*)'")
    set(scene "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE "^scenario: screenshot " "" f "${l}")
    list(APPEND shots "${f}")
    list(APPEND scenes "${scene}")
  endif()
endforeach()
list(LENGTH shots count)
if(count LESS 2)
  message(FATAL_ERROR "the scenario saved ${count} screenshots; the test needs at least two")
endif()

# RMSE between two pictures, 0 (the same) to 1.
function(difference a b out)
  # ImageMagick prints "ABSOLUTE (NORMALISED)" to stderr; the normalised part is 0..1.
  execute_process(COMMAND ${COMPARE} -metric RMSE ${a} ${b} null: ERROR_VARIABLE diff OUTPUT_QUIET)
  string(REGEX MATCH "\\(([0-9.e+-]+)\\)" _ "${diff}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

set(previous "")
set(previous_scene "")
set(scene_first "")
set(last_scene_first "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET shots ${i} shot)
  list(GET scenes ${i} scene)
  if(NOT EXISTS ${shot})
    message(FATAL_ERROR "screenshot ${shot} was not written")
  endif()
  # A blank frame is one colour (or nearly): little spread and few distinct colours.
  execute_process(COMMAND ${IDENTIFY} -format "%[fx:standard_deviation] %k" ${shot}
                  OUTPUT_VARIABLE stats RESULT_VARIABLE irc)
  separate_arguments(stats)
  list(GET stats 0 spread)
  list(GET stats 1 colours)
  if(NOT irc EQUAL 0 OR spread LESS 0.03 OR colours LESS 64)
    message(FATAL_ERROR "${shot} looks blank: spread ${spread}, ${colours} colours")
  endif()
  set(note "")
  if(NOT scene STREQUAL previous_scene)
    # A new scene looks clearly different from the one before it.
    if(scene_first)
      difference(${scene_first} ${shot} d)
      if(d STREQUAL "" OR d LESS 0.05)
        message(FATAL_ERROR "${shot} ('${scene}') looks like ${scene_first} ('${previous_scene}'): RMSE ${d}")
      endif()
      set(note ", ${d} from the scene before")
    endif()
    set(scene_first ${shot})
  elseif(previous)
    # Within a scene, something changed between two shots: the window is not showing a stale frame.
    difference(${previous} ${shot} d)
    if(d STREQUAL "" OR d LESS 0.004)
      message(FATAL_ERROR "${shot} is the same picture as ${previous} (RMSE ${d})")
    endif()
    set(note ", ${d} from the shot before")
  endif()
  message("${shot} ('${scene}'): spread ${spread}, ${colours} colours${note}")
  set(previous ${shot})
  set(previous_scene "${scene}")
endforeach()
