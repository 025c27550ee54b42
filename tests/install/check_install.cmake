# Installs the build tree into a fresh prefix, then configures, builds and
# runs a small project that finds the library there with find_package(vexlo).
# Variables: BUILD_DIR, CONSUMER (its source), WORK (scratch directory),
# CXX_COMPILER, LINKER_FLAGS.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/vexlo/solar.h include/vexlo/version.h bin/vexlo bin/vexlo-table
             share/man/man1/vexlo.1 share/man/man1/vexlo-table.1)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE archive ${prefix}/*/libvexlo_solar.a)
file(GLOB_RECURSE package ${prefix}/*/cmake/vexlo/vexloConfigVersion.cmake)
if(NOT archive OR NOT package)
  message(FATAL_ERROR "library or package files missing under ${prefix}")
endif()

step("configure" ${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${prefix}
     -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
step("build" ${CMAKE_COMMAND} --build ${WORK}/build)
step("run" ${WORK}/build/consumer)
set(expected "vexlo 1.0.0\nRA 10.72[0-9]* H 15.42[0-9]*\nstop day 1\n")
if(NOT output MATCHES "^${expected}$")
  message(FATAL_ERROR "unexpected output:\n${output}")
endif()

# A version the package does not claim is refused.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/build2
                -DCMAKE_PREFIX_PATH=${prefix} -DVEXLO_CONSUMER_WANTS=2
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "find_package(vexlo 2) succeeded against version 1.0.0")
endif()
file(REMOVE_RECURSE ${WORK})
