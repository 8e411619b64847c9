# cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P deb_test.cmake
# Builds the Debian package (and its debug symbols) and lets lintian judge it: not a warning may
# stand; hardening-check must find the program hardened.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND cpack -G DEB -B ${WORK} WORKING_DIRECTORY ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK}/*.deb)
file(GLOB dbgsym ${WORK}/*-dbgsym_*.ddeb)
if(NOT rc EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}\n${err}")
endif()
if(NOT dbgsym)
  message(FATAL_ERROR "no debug-symbol package beside ${debs}")
endif()
execute_process(COMMAND dpkg-deb --field ${debs} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libsdl2" OR NOT depends MATCHES "fonts-dejavu-core")
  message(FATAL_ERROR "the package does not declare its dependencies: ${depends}")
endif()
execute_process(COMMAND lintian --fail-on error,warning --allow-root --tag-display-limit 0 ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian found errors or warnings in ${debs}")
endif()
execute_process(COMMAND dpkg-deb -x ${debs} ${WORK}/root RESULT_VARIABLE rc)
# Branch protection is left out: Debian 12's own start files lack it, so no program of it has it.
execute_process(COMMAND hardening-check --nocfprotection ${WORK}/root/usr/games/paperdoor
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hardening-check finds the program not hardened")
endif()
execute_process(COMMAND readlink ${WORK}/root/usr/share/games/paperdoor/assets/fonts/DejaVuSans.ttf
                OUTPUT_VARIABLE link OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT link STREQUAL "../../../../fonts/truetype/dejavu/DejaVuSans.ttf")
  message(FATAL_ERROR "the font link is not the relative one: '${link}'")
endif()
message(STATUS "built ${debs}; depends: ${depends}")
