# The game's command line: bad values and options that cannot go together are refused with a
# clear line and exit code 2 (command_line_test.sh holds the table of cases).
add_test(NAME command_line COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/command_line_test.sh $<TARGET_FILE:roadmere>)
