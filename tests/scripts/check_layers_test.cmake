# scripts/check_layers.sh on a small tree with two includes that point up a layer (a screen
# under game/world, the SDK under framework/) and includes that are allowed (down a layer, within
# a layer, anything from tests/): it must fail and name exactly the two, by file and line.
execute_process(COMMAND ${SCRIPT} ${FIXTURE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "check_layers passed a tree with upward includes:\n${out}${err}")
endif()
foreach(expected
    "game/world/grass_field.cpp:4: includes \"game/screens/hud.h\" of game/screens, above game"
    "framework/json/json.h:2: includes \"sdk/tq_sdk.h\" of sdk, above framework")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "check_layers did not report\n  ${expected}\nit said:\n${out}${err}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]+\n" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "check_layers reported ${count} includes, not 2:\n${out}")
endif()
