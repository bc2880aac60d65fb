# The sub-builds' share of the cores follows the CPU affinity the tests run under: held to 2, 4 or
# 6 cores, a run gets 1, 2 or 3 compilers a build, however many cores the machine has. A set of
# cores this machine cannot give is left out; none at all skips the test.
set(cases "0,1=1" "0-3=2" "0-5=3")
set(ran 0)
foreach(c ${cases})
  string(REPLACE "=" ";" c "${c}")
  list(GET c 0 cpus)
  list(GET c 1 wanted)
  execute_process(COMMAND taskset -c ${cpus} true RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    continue()
  endif()
  execute_process(COMMAND taskset -c ${cpus} ${CMAKE_COMMAND} -P ${SHARE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL wanted)
    message(FATAL_ERROR "held to cores ${cpus} the build share is '${out}' (exit ${rc}), not ${wanted}")
  endif()
  math(EXPR ran "${ran} + 1")
endforeach()
if(ran EQUAL 0)
  message("skipped: no set of cores could be taken with taskset")
endif()
