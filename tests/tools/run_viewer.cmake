# Runs a viewer once and checks its exit code and what it printed, exactly. Variables: EMULATOR
# (may be empty), PROGRAM, ARGS (a list), EXIT_CODE, STDOUT and STDERR (the whole text expected;
# "\n" ends each line, and a carriage return before it is not counted).
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
string(REPLACE "\r\n" "\n" stdout "${stdout}")
string(REPLACE "\r\n" "\n" stderr "${stderr}")
string(REPLACE "\\n" "\n" STDOUT "${STDOUT}")
string(REPLACE "\\n" "\n" STDERR "${STDERR}")
if(NOT rc STREQUAL EXIT_CODE)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXIT_CODE}\nstdout:\n${stdout}\nstderr:\n${stderr}")
endif()
if(NOT stdout STREQUAL STDOUT)
  message(FATAL_ERROR "standard output differs\n expected:\n${STDOUT}\n received:\n${stdout}")
endif()
if(NOT stderr STREQUAL STDERR)
  message(FATAL_ERROR "standard error differs\n expected:\n${STDERR}\n received:\n${stderr}")
endif()
