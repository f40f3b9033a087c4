# Runs `mower --headless --frames 30` in a fresh data directory and checks what it leaves there.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/touches.txt "# a short drag\n0.1 0 began 540 1500\n0.2 0 moved 600 1400\n0.3 0 ended 600 1400\n")
execute_process(
  COMMAND ${MOWER} --headless --frames 30 --data-dir ${WORK}/data --seed 7 --start-time 2026-12-25T10:00:00Z
          --input ${WORK}/touches.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mower exited with ${result}:\n${out}\n${err}")
endif()
if(NOT EXISTS ${WORK}/data/persistent/prefs.sqlite)
  message(FATAL_ERROR "no preference store was created")
endif()
file(READ ${WORK}/data/engine.log log)
if(NOT log MATCHES "Stopped after 30 frames")
  message(FATAL_ERROR "the log does not say the run stopped after 30 frames:\n${log}")
endif()
execute_process(COMMAND ${MOWER} --frames nope RESULT_VARIABLE bad OUTPUT_QUIET ERROR_QUIET)
if(NOT bad EQUAL 2)
  message(FATAL_ERROR "a bad option should exit with 2, not ${bad}")
endif()
