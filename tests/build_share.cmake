# RM_BUILD_SHARE: how many compilers a test that builds a project of its own runs at once: half
# the machine's cores (at least 1), so that two such builds and the quick tests share the machine.
cmake_host_system_information(RESULT rm_cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR RM_BUILD_SHARE "${rm_cores} / 2")
if(RM_BUILD_SHARE LESS 1)
  set(RM_BUILD_SHARE 1)
endif()
