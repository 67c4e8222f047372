# A long plot file plays in memory that does not grow with the file: orvhost, run by peak_memory
# (a small parent, so that the figure is orvhost's own), plays or imports a generated drawing of
# 5 MB and one of 20 MB (or of the SIZES given, in MB, ^ between them), and its peak resident
# memory may differ by less than LIMIT_KIB between the two. Variables: PEAK_MEMORY,
# MAKE_DRAWING, MAKE_ARGS (more words for it, or none), ORVHOST, ARGS (the words before the file,
# ^ between them), LIMIT_KIB, WORK, and EXTENSION (of the drawings' names; hpgl unless given).
string(REPLACE "^" ";" ARGS "${ARGS}")
if(NOT SIZES)
  set(SIZES "5^20")
endif()
string(REPLACE "^" ";" SIZES "${SIZES}")
file(MAKE_DIRECTORY ${WORK})
# The sanitizers' quarantine would keep freed blocks resident up to its size; without it the
# figure is the program's own.
set(ENV{ASAN_OPTIONS} "quarantine_size_mb=0")
set(peaks "")
if(NOT EXTENSION)
  set(EXTENSION hpgl)
endif()
foreach(megabytes IN LISTS SIZES)
  set(drawing ${WORK}/long-${megabytes}mb.${EXTENSION})
  if(NOT EXISTS ${drawing})
    execute_process(COMMAND ${MAKE_DRAWING} ${drawing} ${megabytes}000000 ${MAKE_ARGS}
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot make ${drawing}")
    endif()
  endif()
  execute_process(COMMAND ${PEAK_MEMORY} ${ORVHOST} ${ARGS} ${drawing} -o ${WORK}/out.bin
    RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 600)
  if(NOT rc EQUAL 0 OR NOT stdout MATCHES "peak_kib ([0-9]+)")
    message(FATAL_ERROR "orvhost on ${drawing} exited ${rc}:\n${stdout}${stderr}")
  endif()
  list(APPEND peaks ${CMAKE_MATCH_1})
endforeach()
list(GET peaks 0 small)
list(GET peaks 1 large)
list(GET SIZES 0 smallMB)
list(GET SIZES 1 largeMB)
math(EXPR growth "${large} - ${small}")
message(STATUS "peak ${small} KiB for ${smallMB} MB, ${large} KiB for ${largeMB} MB")
if(growth GREATER_EQUAL LIMIT_KIB)
  message(FATAL_ERROR
    "memory grew with the file: ${small} KiB for ${smallMB} MB, ${large} KiB for ${largeMB} MB")
endif()
