# Configures, builds and tests a separate CMake project (one that needs flags of its own, such as
# the thread sanitizer), failing on the first step that fails. ARGS: more configure arguments,
# separated by semicolons.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
foreach(step
    "${CMAKE_COMMAND};-S;${SRC};-B;${BIN};${ARGS}"
    "${CMAKE_COMMAND};--build;${BIN};-j${cores}"
    "${CMAKE_CTEST_COMMAND};--test-dir;${BIN};--output-on-failure")
  execute_process(COMMAND ${step} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${step}")
  endif()
endforeach()
