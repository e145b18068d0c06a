# Installs the build into WORK_DIR/prefix, runs the installed vexlin-host on EXAMPLE from a
# folder outside the build, then configures, builds and runs the consumer project against the
# installed package.
function(run_checked what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${WORK_DIR})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_checked("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# No --plugin: the installed host must find the installed plug-in and its libraries.
run_checked("installed vexlin-host" ${prefix}/bin/vexlin-host --logdir logs ${EXAMPLE})
if(NOT last_output MATCHES "Result: optimal, objective 36 ")
  message(FATAL_ERROR "the installed vexlin-host did not solve the example:\n${last_output}")
endif()
run_checked("installed vexlin-host --version" ${prefix}/bin/vexlin-host --version)
if(NOT last_output MATCHES "plug-in: VEXLIN solver library version 11.0 \\(${prefix}/")
  message(FATAL_ERROR "the installed vexlin-host loaded another plug-in:\n${last_output}")
endif()

run_checked("consumer configure" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer
            -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run_checked("consumer build" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run_checked("consumer run" ${WORK_DIR}/consumer/consumer)
if(NOT last_output MATCHES "VEXLIN solver library version 11.0")
  message(FATAL_ERROR "the consumer did not reach the plug-in:\n${last_output}")
endif()
message(STATUS "installed package works:\n${last_output}")
