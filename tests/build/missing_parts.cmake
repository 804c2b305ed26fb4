# Every folder and library of the build is required: configuring a copy of the source tree that
# lacks a logic folder's build file, or the HTTP library's headers, stops and names what is
# missing. Run as
#   cmake -DSOURCE=<tree> -DSCRATCH=<empty folder> -DGENERATOR=<generator>
#         -DHTTP_INCLUDE_DIR=<folder holding curl/curl.h> -P missing_parts.cmake
foreach(variable SOURCE SCRATCH GENERATOR HTTP_INCLUDE_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "missing_parts.cmake needs -D${variable}=...")
  endif()
endforeach()

set(tree ${SCRATCH}/tree)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${tree})
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry ${top})
  if(NOT entry MATCHES "^(\\.git|build.*)$")
    file(COPY ${SOURCE}/${entry} DESTINATION ${tree})
  endif()
endforeach()

# Configures the copy with the extra arguments; fails unless the configuration stops with the
# expected text in its output.
function(expect_stop name expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${SCRATCH}/${name} -G ${GENERATOR} -DBUILD_TESTING=OFF ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(result EQUAL 0)
    message(FATAL_ERROR "${name}: the configuration went through:\n${out}")
  endif()
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the configuration stopped without naming '${expected}':\n${out}")
  endif()
  message(STATUS "${name}: stopped, naming '${expected}'")
endfunction()

file(RENAME ${tree}/cfdi/pac/sf/CMakeLists.txt ${SCRATCH}/sf-CMakeLists.txt)
expect_stop(without-folder "cfdi/pac/sf")
file(RENAME ${SCRATCH}/sf-CMakeLists.txt ${tree}/cfdi/pac/sf/CMakeLists.txt)

expect_stop(without-http "Could NOT find CURL" -DCMAKE_IGNORE_PATH=${HTTP_INCLUDE_DIR})

file(REMOVE_RECURSE ${SCRATCH})
