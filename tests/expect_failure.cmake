# Runs a scenario that must fail and checks that its output holds the text named on the file's
# first line ("# expect-error: TEXT").
file(STRINGS ${SCN} first LIMIT_COUNT 1)
string(REGEX REPLACE "^# expect-error: " "" wanted "${first}")
execute_process(COMMAND ${GAME} --headless --scenario ${SCN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "scenario passed but should have failed:\n${out}${err}")
endif()
string(FIND "${out}${err}" "${wanted}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "failure did not mention '${wanted}':\n${out}${err}")
endif()
