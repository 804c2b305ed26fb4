# addin_platform_library(NAME SOURCES... [DEPENDS libs...])
#   A platform service: shared library platform_<NAME> built from platform/<NAME>.
# addin_logic_library(NAME SOURCES... [DEPENDS libs...])
#   A folder of the system's own logic: static library, position independent.
# addin_tests(TARGET SOURCES... [DEPENDS libs...] [CUPS_DAEMON] [POSTGRESQL] [X_DISPLAY | X_INPUT])
#   One GoogleTest executable, registered with CTest. CUPS_DAEMON: its tests run while the
#   tests' own CUPS daemon runs (the fixture of tests/support, see cups_daemon.h there).
#   POSTGRESQL: its tests run while the tests' own PostgreSQL cluster runs (the fixture of
#   tests/support, see postgresql/cluster.h there). X_DISPLAY: its tests run while the tests' own
#   virtual display runs (the fixture of platform/ui/desktop, see tests/platform/ui/desktop/x_display.h).
#   X_INPUT: as X_DISPLAY, and its tests move the display's own pointer and click (x_person.h).
#   The display's tests take turns (one focus, one pointer); a test that hangs is stopped after
#   fifteen minutes.

find_package(GTest REQUIRED)
include(GoogleTest)

function(addin_platform_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(platform_${name} SHARED ${A_SOURCES})
  target_include_directories(platform_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPENDS)
    target_link_libraries(platform_${name} PUBLIC ${A_DEPENDS})
  endif()
endfunction()

function(addin_logic_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPENDS)
    target_link_libraries(${name} PUBLIC ${A_DEPENDS})
  endif()
endfunction()

function(addin_tests target)
  cmake_parse_arguments(A "CUPS_DAEMON;POSTGRESQL;X_DISPLAY;X_INPUT" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    ADDIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ADDIN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(fixture)
  if(A_CUPS_DAEMON)
    target_link_libraries(${target} PRIVATE cups_test_support)
    set(fixture FIXTURES_REQUIRED cups_daemon)
  endif()
  if(A_POSTGRESQL)
    target_link_libraries(${target} PRIVATE postgresql_support)
    set(fixture FIXTURES_REQUIRED postgresql)
  endif()
  # One display has one keyboard focus and one pointer: its tests take turns on it, the rest
  # of the suite running beside them.
  if(A_X_DISPLAY OR A_X_INPUT)
    target_link_libraries(${target} PRIVATE x_display_support)
    set(fixture FIXTURES_REQUIRED x_display RESOURCE_LOCK x_display)
  endif()
  # Scratch folders and files of the tests (and of the programs they start) go under the build
  # folder, never into the system's temporary folder, whatever a run leaves behind.
  set(ADDIN_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
  file(MAKE_DIRECTORY ${ADDIN_TEST_TMPDIR})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900 ENVIRONMENT
    "ADDIN_REGISTRY=${CMAKE_BINARY_DIR}/lib/components.reg" ENVIRONMENT_MODIFICATION "TMPDIR=set:${ADDIN_TEST_TMPDIR}"
    ${fixture})
endfunction()
