# Test programs: one per test folder, linked once; every test file stays one CTest named
# area.layer.Name (so `ctest -R` picks a layer), which runs the folder's program on that
# file's own suites. Linking one program per file multiplied link time and disk by the
# number of files.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

# The test suites a file declares, as a --gtest_filter pattern that also takes the
# instantiated (Prefix/Suite) and typed (Suite/N) forms.
function(vok_test_filter_of source out_var)
  file(READ "${source}" text)
  string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*"
         hits "${text}")
  set(suites "")
  foreach(hit IN LISTS hits)
    string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${hit}")
    list(APPEND suites "${suite}")
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${source} declares no test")
  endif()
  set(patterns "")
  foreach(suite IN LISTS suites)
    list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
  endforeach()
  list(JOIN patterns ":" filter)
  set(${out_var} "${filter}" PARENT_SCOPE)
  set(vok_test_suites_found "${suites}" PARENT_SCOPE)
endfunction()

# vok_add_test(<ctest name> <source> LIBS <libs...> [ENV <VAR=value...>]
#              [DEFINITIONS <defs...>] [DEPENDS <targets...>] [COST <seconds>])
# ENV is set for this file's CTest; DEFINITIONS and DEPENDS (programs a test runs) apply
# to the folder's program. COST is about how long the test runs: a fresh build folder has
# no timings yet, and CTest starts the costliest tests first, so a long one does not start
# last and leave the other slots idle at the end.
function(vok_add_test name source)
  cmake_parse_arguments(ARG "" "COST" "LIBS;ENV;DEFINITIONS;DEPENDS" ${ARGN})
  get_filename_component(src "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  vok_test_filter_of("${src}" filter)
  # Two files of one program declaring one suite would run each other's tests.
  get_property(owners DIRECTORY PROPERTY VOK_TEST_SUITE_OWNERS)
  foreach(suite IN LISTS vok_test_suites_found)
    if("|${suite}|" IN_LIST owners)
      message(FATAL_ERROR "test suite ${suite} of ${src} is declared by another file of this folder")
    endif()
    set_property(DIRECTORY APPEND PROPERTY VOK_TEST_SUITE_OWNERS "|${suite}|")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY VOK_TEST_SOURCES "${src}")
  set_property(DIRECTORY APPEND PROPERTY VOK_TEST_LIBS ${ARG_LIBS})
  set_property(DIRECTORY APPEND PROPERTY VOK_TEST_DEFINITIONS ${ARG_DEFINITIONS})
  set_property(DIRECTORY APPEND PROPERTY VOK_TEST_DEPENDS ${ARG_DEPENDS})
  set_property(DIRECTORY PROPERTY "VOK_TEST_ENV_${name}" "${ARG_ENV}")
  set_property(DIRECTORY PROPERTY "VOK_TEST_COST_${name}" "${ARG_COST}")
  set_property(DIRECTORY APPEND PROPERTY VOK_TEST_NAMES "${name}")
  set_property(DIRECTORY PROPERTY "VOK_TEST_FILTER_${name}" "${filter}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
  get_property(deferred DIRECTORY PROPERTY VOK_TEST_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY VOK_TEST_DEFERRED TRUE)
    cmake_language(DEFER CALL vok_finish_tests)
  endif()
endfunction()

# Runs at the end of each test folder: one program of all its files, one CTest per file.
function(vok_finish_tests)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" rel "${rel}")
  set(target "test_${rel}")
  get_property(sources DIRECTORY PROPERTY VOK_TEST_SOURCES)
  get_property(libs DIRECTORY PROPERTY VOK_TEST_LIBS)
  get_property(names DIRECTORY PROPERTY VOK_TEST_NAMES)
  get_property(definitions DIRECTORY PROPERTY VOK_TEST_DEFINITIONS)
  get_property(depends DIRECTORY PROPERTY VOK_TEST_DEPENDS)
  list(REMOVE_DUPLICATES libs)
  add_executable(${target} ${sources})
  # Test files repeat small file-scope helpers (stored(), rows(), kJobNo) far more than the
  # libraries do, so their programs keep smaller batches.
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VOK_TEST_UNITY_BATCH_SIZE})
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gtest_main Threads::Threads)
  if(definitions)
    list(REMOVE_DUPLICATES definitions)
    target_compile_definitions(${target} PRIVATE ${definitions})
  endif()
  if(depends)
    add_dependencies(${target} ${depends})
  endif()
  foreach(name IN LISTS names)
    get_property(filter DIRECTORY PROPERTY "VOK_TEST_FILTER_${name}")
    get_property(env DIRECTORY PROPERTY "VOK_TEST_ENV_${name}")
    add_test(NAME ${name} COMMAND ${target} "--gtest_filter=${filter}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
      "VOK_TEST_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
    if(env)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    endif()
    get_property(cost DIRECTORY PROPERTY "VOK_TEST_COST_${name}")
    if(cost)
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
