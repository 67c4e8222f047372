# Runs one journal through orvhost and checks the result. Variables: EMULATOR (may be empty),
# ORVHOST, MODULE, JOURNAL (path without extension), WORK (a scratch folder), and optionally
# HOST_VERSION.
file(MAKE_DIRECTORY ${WORK})
set(out ${WORK}/out.bin)
set(trace ${WORK}/trace.txt)
set(args plot ${MODULE} ${JOURNAL}.journal -o ${out} --trace ${trace})
if(DEFINED HOST_VERSION)
  list(APPEND args --host-version ${HOST_VERSION})
endif()
file(REMOVE ${out} ${trace})
# A run that hangs (a module in an endless loop, a debugger waiting) is ended after a minute.
execute_process(COMMAND ${EMULATOR} ${ORVHOST} ${args} TIMEOUT 60
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)

if(EXISTS ${JOURNAL}.fail)
  file(STRINGS ${JOURNAL}.fail wanted)
  # A refused run ends with exit code 1; anything else (0, a signal, an exception code) is wrong.
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "the run should have failed with exit code 1, but orvhost ended with "
                        "\"${rc}\"\n${stderr}")
  endif()
  foreach(line IN LISTS wanted)
    string(FIND "${stderr}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "orvhost's message lacks \"${line}\"; it printed:\n${stderr}")
    endif()
  endforeach()
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvhost exited ${rc}:\n${stdout}${stderr}")
endif()

# The expected output: hex bytes, '#' comments.
file(STRINGS ${JOURNAL}.expect lines)
set(expected "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX REPLACE "[ \t]" "" line "${line}")
  string(APPEND expected "${line}")
endforeach()
string(TOLOWER "${expected}" expected)
file(READ ${out} actual HEX)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs\n expected ${expected}\n received ${actual}")
endif()

if(EXISTS ${JOURNAL}.trace)
  file(READ ${JOURNAL}.trace wantedTrace)
  file(READ ${trace} actualTrace)
  if(NOT actualTrace STREQUAL wantedTrace)
    message(FATAL_ERROR "trace differs\n expected:\n${wantedTrace}\n received:\n${actualTrace}")
  endif()
endif()
