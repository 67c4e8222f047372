# A play of a long file, with standard error on a terminal (a pseudo-terminal of script(1)),
# shows its progress: lines rewritten in place (CR), bytes of the whole, the stage. Variables:
# SCRIPT, ORVHOST, MODULE, MAKE_DRAWING, WORK.
file(MAKE_DIRECTORY ${WORK})
set(drawing ${WORK}/long-6mb.hpgl)
if(NOT EXISTS ${drawing})
  execute_process(COMMAND ${MAKE_DRAWING} ${drawing} 6000000 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot make ${drawing}")
  endif()
endif()
execute_process(
  COMMAND ${SCRIPT} -qec "${ORVHOST} plot ${MODULE} ${drawing} -o ${WORK}/out.bin" /dev/null
  RESULT_VARIABLE rc OUTPUT_VARIABLE shown ERROR_VARIABLE shown TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvhost on a terminal exited ${rc}:\n${shown}")
endif()
string(ASCII 13 cr)
foreach(text "${cr}measuring ${drawing} on A4 (297 x 210 mm): " "${cr}plotting ${drawing}: "
             " of 6.0 MB (" " pages, " "at true size on sheet 0")
  string(FIND "${shown}" "${text}" at)
  if(at EQUAL -1)
    string(REPLACE "${cr}" "<CR>" shown "${shown}")
    message(FATAL_ERROR "the terminal did not show \"${text}\"; it showed:\n${shown}")
  endif()
endforeach()
