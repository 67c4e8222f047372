# --reorder changes the order of the drawing, never its ink: every drawing in DRAWINGS
# (reorder_drawings.cmake) is plotted through MODULE without and with --reorder (at true size and fitted).
# Through the pen plotter (INK_SAME set) the two streams must draw the same pen-down segments,
# either way round, and the same dots, pen by pen (stream_ink_same.cpp); through rasterjet
# (INK_SAME empty) the page must be the same, byte for byte. Variables: EMULATOR (may be
# empty), ORVHOST, MODULE, DRAWINGS, INK_SAME, WORK.
include(${CMAKE_CURRENT_LIST_DIR}/reorder_drawings.cmake)
foreach(file IN LISTS drawings)
  get_filename_component(name ${file} NAME)
  foreach(fit "" "--fit")
    set(plain ${WORK}/${name}${fit}.plain.out)
    set(reordered ${WORK}/${name}${fit}.reordered.out)
    foreach(option "" "--reorder")
      set(out ${plain})
      if(option)
        set(out ${reordered})
      endif()
      execute_process(COMMAND ${EMULATOR} ${ORVHOST} plot ${MODULE} ${file} -o ${out} ${fit} ${option}
        RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "orvhost plot ${file} ${fit} ${option} exited ${rc}:\n${stdout}${stderr}")
      endif()
    endforeach()
    if(INK_SAME)
      execute_process(COMMAND ${EMULATOR} ${INK_SAME} ${plain} ${reordered}
        RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
      message(STATUS "${name} ${fit}: ${stdout}${stderr}")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${file} ${fit}: --reorder drew other ink")
      endif()
    else()
      file(SHA256 ${plain} plainHash)
      file(SHA256 ${reordered} reorderedHash)
      if(NOT plainHash STREQUAL reorderedHash)
        message(FATAL_ERROR "${file} ${fit}: --reorder gave another page")
      endif()
      message(STATUS "${name} ${fit}: the same page")
    endif()
  endforeach()
endforeach()
