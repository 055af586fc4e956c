# Each folder is one target, made of every source file in and below it.

function(jvx_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cc)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# jvx_folder(<target> <STATIC|SHARED> [<library>...])
# A folder that holds only headers becomes an interface library.
function(jvx_folder target kind)
  jvx_folder_sources(sources)
  jvx_library(${target} ${kind} "${sources}" ${ARGN})
endfunction()

function(jvx_library target kind sources)
  if(sources)
    add_library(${target} ${kind} ${sources})
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# jvx_test_folder(<name> [<library>...])
# The *_test.cc files make the program <name>_test. The other files (fakes, fixtures) make the
# library <name>_fixtures, which the tests of higher folders may use too.
function(jvx_test_folder name)
  jvx_folder_sources(tests)
  set(fixtures ${tests})
  list(FILTER tests INCLUDE REGEX "_test\\.cc$")
  list(FILTER fixtures EXCLUDE REGEX "_test\\.cc$")

  # Optimising test bodies costs far more time than running them does.
  add_compile_options(-O0)
  jvx_library(${name}_fixtures STATIC "${fixtures}" jvx_kit GTest::gmock ${ARGN})
  if(tests)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name}_fixtures GTest::gmock_main)
    gtest_discover_tests(${name}_test TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
  endif()
endfunction()
