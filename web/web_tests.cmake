# The browser test, run by ctest: the web build (the `web` preset's settings, in its own folder
# beside the desktop build), then the game played by touch in headless Chromium at a phone's size
# (web/test/browser.test.mjs and phone.test.mjs). Screenshots land in web-test/. Needs what tools/setup-web.sh sets
# up (tools/setup.sh --tests, which ./test.sh runs). ./test.sh turns them on; a plain desktop
# build leaves them out.
option(RM_WEB_TESTS "Build the web version and test it in headless Chromium" OFF)
if(NOT RM_WEB_TESTS)
  return()
endif()

set(RM_WEB_TEST_BUILD ${CMAKE_BINARY_DIR}/web)
include(${CMAKE_SOURCE_DIR}/tests/build_share.cmake)
add_test(NAME web/build
         COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -DBUILD=${RM_WEB_TEST_BUILD}
                 -DJOBS=${RM_BUILD_SHARE} -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
                 -P ${CMAKE_SOURCE_DIR}/web/build_web.cmake)
set_tests_properties(web/build PROPERTIES FIXTURES_SETUP rm_web TIMEOUT 2400 PROCESSORS ${RM_BUILD_SHARE})

find_program(RM_NODE node DOC "node, for the browser test")
add_test(NAME web/browser
         COMMAND ${CMAKE_COMMAND} -E env ROADMERE_WEB_SITE=${RM_WEB_TEST_BUILD}/site
                 ROADMERE_WEB_SHOTS=${CMAKE_BINARY_DIR}/web-test
                 ${RM_NODE} --test ${CMAKE_SOURCE_DIR}/web/test/browser.test.mjs ${CMAKE_SOURCE_DIR}/web/test/phone.test.mjs)
set_tests_properties(web/browser PROPERTIES FIXTURES_REQUIRED rm_web TIMEOUT 900)
