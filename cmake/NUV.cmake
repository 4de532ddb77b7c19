# Helpers shared by every folder of the build.

set(NUV_EMPTY_SOURCE "${CMAKE_BINARY_DIR}/nuv_empty.cpp")
if(NOT EXISTS "${NUV_EMPTY_SOURCE}")
  file(WRITE "${NUV_EMPTY_SOURCE}" "// placeholder so that a library with no sources yet still builds\n")
endif()

# nuv_system_library(NAME GLOBS <patterns...> [EXCLUDE <regex>] [INCLUDES <dirs>] [LIBS <libs>])
# A subsystem as a static, position-independent library with hidden symbols;
# every deliverable links its own copy into its bundle.
function(nuv_system_library name)
  cmake_parse_arguments(A "" "EXCLUDE" "GLOBS;INCLUDES;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_GLOBS})
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${srcs} ${NUV_EMPTY_SOURCE})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC platform ${A_LIBS})
endfunction()

# nuv_add_test(NAME SOURCES <files...> LIBS <libs...> [TIMEOUT <seconds>])
# One GoogleTest executable, registered test by test with CTest. TIMEOUT (300
# seconds unless given) bounds each of its tests and holds over ctest's own
# --timeout.
function(nuv_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Several people add tests at once: a source that is not there yet is left
  # out with a warning rather than breaking everybody's configure.
  set(srcs)
  foreach(s ${A_SOURCES})
    if(IS_ABSOLUTE "${s}")
      set(p "${s}")
    else()
      set(p "${CMAKE_CURRENT_SOURCE_DIR}/${s}")
    endif()
    if(EXISTS "${p}")
      list(APPEND srcs "${p}")
    else()
      message(WARNING "test ${name}: ${s} is missing")
    endif()
  endforeach()
  if(NOT srcs)
    message(WARNING "test ${name} has no sources yet")
    add_custom_target(${name})
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    NUV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NUV_BUILD_DIR="${CMAKE_BINARY_DIR}"
    NUV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # The test's environment: gtest_discover_tests splits a list-valued
  # ENVIRONMENT property, so run the test (and its discovery) through env.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;NUV_BUILD_DIR=${CMAKE_BINARY_DIR};${A_ENV}")
  # A value-parameterised test is named by its suite's name generator alone:
  # the printed value (raw bytes for a struct) would change the name with
  # every build, so runs could not be compared by name.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

include(GoogleTest)
