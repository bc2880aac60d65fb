# Tests of the game in its window (only with RM_WINDOW): the Xvfb tour. Included at the end of the
# top-level configuration, when the `roadmere` target and the testing switch are known.
if(RM_BUILD_TESTS)
  add_test(NAME window/tour
           COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:roadmere> -DSRC=${CMAKE_SOURCE_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/window-test -DSCN=${CMAKE_SOURCE_DIR}/tests/window/tour.scn
                   -P ${CMAKE_SOURCE_DIR}/tests/window/run_window_test.cmake)
  set_tests_properties(window/tour PROPERTIES TIMEOUT 900)
  # Quitting the game in its window runs the app's pause notification once.
  add_test(NAME window/quit_is_leaving
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/window/quit_test.sh $<TARGET_FILE:roadmere>
                   ${CMAKE_BINARY_DIR}/window-quit-test)
  set_tests_properties(window/quit_is_leaving PROPERTIES TIMEOUT 120)
  # The number plates read the right way round, from behind and from ahead.
  add_test(NAME window/plates
           COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:roadmere> -DSRC=${CMAKE_SOURCE_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/window-plates -DSCN=${CMAKE_SOURCE_DIR}/tests/window/plate.scn
                   -DCHECK=${CMAKE_SOURCE_DIR}/tests/window/plate_reads.py
                   -P ${CMAKE_SOURCE_DIR}/tests/window/run_window_test.cmake)
  set_tests_properties(window/plates PROPERTIES TIMEOUT 300)
  # Without a display the game plays its demo drive headless, all the way to the hub again.
  add_test(NAME window/demo_without_display
           COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
                   $<TARGET_FILE:roadmere>)
  set_tests_properties(window/demo_without_display PROPERTIES
                       PASS_REGULAR_EXPRESSION "demo: scene 'Garage'.*demo: scene 'Mode selection'.*demo: scene 'Trafik.*demo: scene 'Scene selection'.*checks passed"
                       TIMEOUT 300)
endif()

# The SDL input backend with SDL's virtual gamepads (no window needed): buttons, triggers and
# pads plugged in and pulled out while playing; and SDL's touch events, several fingers at once.
if(RM_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(rm_gamepad_tests ${CMAKE_SOURCE_DIR}/tests/window/gamepad_hotplug.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/window/sdl_fingers.cpp)
  target_compile_options(rm_gamepad_tests PRIVATE ${RM_WARNINGS})
  target_link_libraries(rm_gamepad_tests PRIVATE rm_window GTest::gtest_main)
  gtest_discover_tests(rm_gamepad_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endif()
