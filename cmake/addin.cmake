# addin_platform_library(NAME SOURCES... [DEPENDS libs...])
#   A platform service: shared library platform_<NAME> built from platform/<NAME>.
# addin_logic_library(NAME SOURCES... [DEPENDS libs...])
#   A folder of the system's own logic: static library, position independent.
# addin_tests(TARGET SOURCES... [DEPENDS libs...] [FIXTURES names...])
#   One GoogleTest executable, registered with CTest; FIXTURES names the CTest fixtures its tests
#   need (set up before them, cleaned up after).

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
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS;FIXTURES" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    ADDIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ADDIN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(fixtures)
  if(A_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
    "ADDIN_REGISTRY=${CMAKE_BINARY_DIR}/lib/components.reg" ${fixtures})
endfunction()
