# cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DAPP_ID=<id> -DICON_SIZES=<list> -DVERSION=<v>
#       -P install_test.cmake
# Installs into WORK/prefix, starts the installed program headless from another folder and runs
# the desktop validators over what was installed.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${WORK}/elsewhere)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere ${WORK}/home)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(expected games/paperdoor share/games/paperdoor/assets/scenes/menu.json
    share/games/paperdoor/assets/fonts/DejaVuSans.ttf share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/man/man6/paperdoor.6.gz share/doc/paperdoor/copyright)
foreach(size ${ICON_SIZES})
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The build tree must not be what the installed program reads: hide it behind another HOME and
# a working folder with nothing in it.
set(ENV{HOME} ${WORK}/home)
unset(ENV{XDG_DATA_HOME})
run("the installed program" ${prefix}/games/paperdoor --headless --frames 30)
run("--version" ${prefix}/games/paperdoor --version)
if(NOT run_out STREQUAL "paperdoor ${VERSION}\n")
  message(FATAL_ERROR "--version printed '${run_out}'")
endif()
run("--help" ${prefix}/games/paperdoor --help)
if(NOT run_out MATCHES "${WORK}/home/.local/share/paperdoor/prefs.txt")
  message(FATAL_ERROR "--help does not say where progress is kept:\n${run_out}")
endif()

run("desktop-file-validate" desktop-file-validate ${prefix}/share/applications/${APP_ID}.desktop)
run("appstreamcli validate" appstreamcli validate --no-net --explain
    ${prefix}/share/metainfo/${APP_ID}.metainfo.xml)
message(STATUS "installed and started from ${prefix}")
