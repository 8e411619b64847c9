# cmake -DGAME=<program> -DWORK=<scratch dir> -P cli_test.cmake
# The command line as a player meets it: --new-game keeps everything but the level, and a bad
# flag or value is one line naming it and exit status 2.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefs ${WORK}/prefs.txt)
file(WRITE ${WORK}/fill.pds "pref set levels 7\npref set ismute 1\npref set ismusicmute 1\npref set playerskin 2\npref set ch2 1\n")
file(WRITE ${WORK}/check.pds "expect pref levels 0\nexpect pref ismute 1\nexpect pref ismusicmute 1\nexpect pref playerskin 2\nexpect pref ch2 1\n")

function(game expect_rc)
  execute_process(COMMAND ${GAME} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "paperdoor ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

game(0 --headless --prefs ${prefs} --script ${WORK}/fill.pds)
game(0 --new-game --prefs ${prefs})
if(NOT out MATCHES "^paperdoor: new game: [^\n]*\n$")
  message(FATAL_ERROR "--new-game should say so in one line, said:\n${out}")
endif()
game(0 --headless --prefs ${prefs} --script ${WORK}/check.pds)

foreach(bad "--bogus" "--frames;x" "--frames" "--seed;-1" "--prefs;" "--script;x.pds")
  game(2 ${bad})
  list(GET bad 0 flag)
  if(NOT err MATCHES "^paperdoor: [^\n]*${flag}[^\n]*\n$" OR NOT out STREQUAL "")
    message(FATAL_ERROR "paperdoor ${bad}: expected one line naming ${flag}, got:\n${out}${err}")
  endif()
endforeach()
