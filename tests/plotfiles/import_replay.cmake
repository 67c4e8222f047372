# A plot file played straight through a driver, and imported as a journal that is then played
# through the same driver, must give the same bytes. Variables: EMULATOR (may be empty),
# ORVHOST, MODULE, DRAWING, OPTIONS (more words for both runs, ^ between them: --fit, --with
# FILE), WORK.
string(REPLACE "^" ";" OPTIONS "${OPTIONS}")
file(MAKE_DIRECTORY ${WORK})
set(direct ${WORK}/direct.bin)
set(journal ${WORK}/imported.journal)
set(replayed ${WORK}/replayed.bin)
file(REMOVE ${direct} ${journal} ${replayed})

function(run what)
  execute_process(COMMAND ${EMULATOR} ${ORVHOST} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: orvhost exited ${rc}:\n${stdout}${stderr}")
  endif()
endfunction()
run("plotting the drawing" plot ${MODULE} ${DRAWING} -o ${direct} ${OPTIONS})
run("importing the drawing" import ${DRAWING} -o ${journal} ${OPTIONS})
run("playing the journal" plot ${MODULE} ${journal} -o ${replayed})

file(SIZE ${direct} directSize)
file(SIZE ${replayed} replayedSize)
file(SHA256 ${direct} directHash)
file(SHA256 ${replayed} replayedHash)
if(directSize EQUAL 0)
  message(FATAL_ERROR "the driver sent nothing for ${DRAWING}")
endif()
if(NOT directHash STREQUAL replayedHash)
  message(FATAL_ERROR "the journal played to other bytes: ${directSize} bytes straight, "
                      "${replayedSize} from ${journal}")
endif()
