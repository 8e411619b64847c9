# cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P deb_test.cmake
# Builds the Debian package and lets lintian judge it: no error may stand.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND cpack -G DEB -B ${WORK} WORKING_DIRECTORY ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK}/*.deb)
if(NOT rc EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND dpkg-deb --field ${debs} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libsdl2" OR NOT depends MATCHES "fonts-dejavu-core")
  message(FATAL_ERROR "the package does not declare its dependencies: ${depends}")
endif()
execute_process(COMMAND lintian --fail-on error --allow-root --tag-display-limit 0 ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian found errors in ${debs}")
endif()
message(STATUS "built ${debs}; depends: ${depends}")
