# Runs one program (under the emulator, if any) and checks how it ended. Variables: EMULATOR (may
# be empty), PROGRAM, ARGS (its arguments, separated by '|'), EXIT_CODE (the exit code it must
# end with), EXPECT (fragments, separated by '|', that its output must hold) and REJECT
# (fragments that it must not hold).
string(REPLACE "|" ";" args "${ARGS}")
# A program that waits (a debugger, a dialog) is ended after a minute, and the test fails.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${args} TIMEOUT 60
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
set(output "${stdout}${stderr}")
if(NOT rc STREQUAL EXIT_CODE)
  message(FATAL_ERROR "${PROGRAM} ${args}: the exit code should be ${EXIT_CODE}, but it was "
                      "\"${rc}\"; it printed:\n${output}")
endif()
string(REPLACE "|" ";" wanted "${EXPECT}")
foreach(fragment IN LISTS wanted)
  string(FIND "${output}" "${fragment}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} ${args}: the output lacks \"${fragment}\"; it printed:\n"
                        "${output}")
  endif()
endforeach()
string(REPLACE "|" ";" unwanted "${REJECT}")
foreach(fragment IN LISTS unwanted)
  string(FIND "${output}" "${fragment}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} ${args}: the output should not hold \"${fragment}\"; it "
                        "printed:\n${output}")
  endif()
endforeach()
