# Configures, builds and tests a separate CMake project (one that needs flags of its own, such as
# the thread sanitizer), failing on the first step that fails. ARGS: more configure arguments,
# separated by semicolons; JOBS: how many compilers to run at once (the test's share of the cores,
# so that ctest's other tests are not crowded out); LAUNCHER: a compiler cache to build through.
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
if(LAUNCHER)
  list(APPEND ARGS -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
foreach(step
    "${CMAKE_COMMAND};-S;${SRC};-B;${BIN};${ARGS}"
    "${CMAKE_COMMAND};--build;${BIN};-j${JOBS}"
    "${CMAKE_CTEST_COMMAND};--test-dir;${BIN};--output-on-failure")
  execute_process(COMMAND ${step} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${step}")
  endif()
endforeach()
