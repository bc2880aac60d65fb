# Reliability checks that need programs of their own: the long runs' program (tools/reliability.sh
# runs it at full size; here, small runs that catch a regression in seconds) and each fuzz target
# replaying its corpus from fuzz/corpus (built here with the game's compiler; the fuzzing itself
# needs clang: see fuzz/CMakeLists.txt).
add_executable(rm_reliability ${CMAKE_CURRENT_LIST_DIR}/harness.cpp)
target_compile_options(rm_reliability PRIVATE ${RM_WARNINGS})
target_link_libraries(rm_reliability PRIVATE rm_game)

foreach(target scene scenario store)
  add_executable(rm_fuzz_replay_${target} ${CMAKE_SOURCE_DIR}/fuzz/${target}_fuzz.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_compile_options(rm_fuzz_replay_${target} PRIVATE ${RM_WARNINGS})
  target_compile_definitions(rm_fuzz_replay_${target} PRIVATE RM_FUZZ_DIR="${CMAKE_SOURCE_DIR}/fuzz")
  target_link_libraries(rm_fuzz_replay_${target} PRIVATE rm_engine)
  add_test(NAME reliability/fuzz_corpus/${target}
           COMMAND rm_fuzz_replay_${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()

add_test(NAME reliability/kills COMMAND rm_reliability kills 50)
add_test(NAME reliability/kills_beside COMMAND rm_reliability kills-beside 20)
add_test(NAME reliability/soak COMMAND rm_reliability soak 320 3200)
set_tests_properties(reliability/kills reliability/kills_beside reliability/soak PROPERTIES TIMEOUT 300)

# Scenario files that must fail, with the text their failure must print on their first line.
file(GLOB reliability_bad_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scenario_errors/*.scn)
foreach(scn ${reliability_bad_scenarios})
  get_filename_component(name ${scn} NAME)
  add_test(NAME reliability/scenario_error/${name}
           COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:roadmere> -DSCN=${scn}
                   -P ${CMAKE_SOURCE_DIR}/tests/expect_failure.cmake)
endforeach()

# cmake --install puts the game, its content, the desktop entry and the icon in place, and the
# installed game finds its content, also when the installed tree is moved.
add_test(NAME reliability/install
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install-test
                 -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
