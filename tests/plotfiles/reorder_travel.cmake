# --reorder's travel aims on every drawing in DRAWINGS (reorder_drawings.cmake): each is imported
# without and with --reorder, and travel_check compares the reordered journal's pen-up travel
# with a plain greedy order of its own on the plain one (at most it on each drawing, at most 0.9
# of it over all). The reordered import's summary must tell the travel. Variables: EMULATOR
# (may be empty), ORVHOST, DRAWINGS, TRAVEL_CHECK, WORK, EACH_ONLY (the drawings are a few of them:
# only the aim on each).
include(${CMAKE_CURRENT_LIST_DIR}/reorder_drawings.cmake)
set(pairs "")
foreach(file IN LISTS drawings)
  get_filename_component(name ${file} NAME)
  set(plain ${WORK}/${name}.plain.journal)
  set(reordered ${WORK}/${name}.reordered.journal)
  foreach(option "" "--reorder")
    set(out ${plain})
    if(option)
      set(out ${reordered})
    endif()
    execute_process(COMMAND ${EMULATOR} ${ORVHOST} import ${file} -o ${out} ${option}
      RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "orvhost import ${file} ${option} exited ${rc}:\n${stdout}${stderr}")
    endif()
    if(option AND NOT stderr MATCHES "pen-up travel [0-9.]+ m -> [0-9.]+ m, [0-9,]+ -> [0-9,]+ lifts")
      message(FATAL_ERROR "the summary of ${file} --reorder tells no travel:\n${stderr}")
    endif()
    message(STATUS "${stderr}")
  endforeach()
  list(APPEND pairs ${plain} ${reordered})
endforeach()
set(aims "")
if(EACH_ONLY)
  set(aims --each)  # a few of the drawings: their total is no aim
endif()
execute_process(COMMAND ${EMULATOR} ${TRAVEL_CHECK} ${aims} ${pairs}
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
message(STATUS "${stdout}${stderr}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "travel_check exited ${rc}")
endif()
