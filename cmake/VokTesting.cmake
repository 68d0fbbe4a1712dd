# One CTest per test file, named area.layer.Name so that `ctest -R` picks a layer.
find_package(GTest REQUIRED)
include(GoogleTest)

# vok_add_test(<ctest name> <source> LIBS <libs...>)
function(vok_add_test name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  string(REPLACE "." "_" target "test_${name}")
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
    "VOK_TEST_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
endfunction()
find_package(Threads REQUIRED)
