# RM_BUILD_SHARE: how many compilers a test that builds a project of its own runs at once: half
# the cores this build may run on (at least 1), so that two such builds and the quick tests share
# them. The cores are those of the process's CPU affinity, as nproc counts them: a run held to two
# cores (taskset -c 0,1, or a container's cpuset) gets a share of those two, not of the machine's.
# Run as a script (cmake -P) it prints the share.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=OMP_NUM_THREADS --unset=OMP_THREAD_LIMIT nproc
                OUTPUT_VARIABLE rm_cores OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rm_nproc_rc ERROR_QUIET)
if(NOT rm_nproc_rc EQUAL 0 OR NOT rm_cores MATCHES "^[1-9][0-9]*$")
  cmake_host_system_information(RESULT rm_cores QUERY NUMBER_OF_LOGICAL_CORES)
endif()
math(EXPR RM_BUILD_SHARE "${rm_cores} / 2")
if(RM_BUILD_SHARE LESS 1)
  set(RM_BUILD_SHARE 1)
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  message("${RM_BUILD_SHARE}")
endif()
