# Plays a drawing through orvhost and a driver, has hp2xx draw the reference file on the same
# sheet, and compares the two pictures' ink (ink_match.cpp). Variables: EMULATOR (may be empty),
# ORVHOST, MODULE, DRAWING, REFERENCE (the file hp2xx draws: the drawing itself, or a twin of it
# that hp2xx reads), SHEET (the sheet index orvhost must choose), SHEET_MM (WIDTHxHEIGHT, whole
# millimetres), HP2XX, INK_MATCH, RADIUS, MIN, WORK.
if(NOT HP2XX)
  message(FATAL_ERROR "hp2xx is not installed: ./dev setup installs it")
endif()
file(MAKE_DIRECTORY ${WORK})
set(out ${WORK}/out.bin)
file(REMOVE ${out})
execute_process(COMMAND ${EMULATOR} ${ORVHOST} plot ${MODULE} ${DRAWING} -o ${out}
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvhost exited ${rc}:\n${stdout}${stderr}")
endif()
string(FIND "${stderr}" "at true size on sheet ${SHEET}," at)
if(at EQUAL -1)
  message(FATAL_ERROR "orvhost should have chosen sheet ${SHEET}; it printed:\n${stderr}")
endif()

# The sheet in plotter units (40 a millimetre) and in steps of 1/300 inch, as the raster page
# has them: the nearest whole number of steps, one dot more for the far edge.
string(REGEX MATCH "^([0-9]+)x([0-9]+)$" size "${SHEET_MM}")
set(mmX ${CMAKE_MATCH_1})
set(mmY ${CMAKE_MATCH_2})
math(EXPR unitsX "${mmX} * 40")
math(EXPR unitsY "${mmY} * 40")
math(EXPR stepsX "(${mmX} * 3000 + 127) / 254 + 1")
math(EXPR stepsY "(${mmY} * 3000 + 127) / 254 + 1")

# hp2xx at 75 dpi, a quarter of the steps: true size, the sheet as its hardware limits and as the
# picture's range. The frame marks the sheet's corners only, to tell where hp2xx put the origin.
set(hp2xxOptions -q -m pbm -t -H ${unitsY} -W ${unitsX} -x 0 -X ${unitsX} -y 0 -Y ${unitsY} -d 75)
file(WRITE ${WORK}/frame.hpgl "IN;SP1;PU0,0;PD0,0;PU${unitsX},${unitsY};PD${unitsX},${unitsY};PU;")
# hp2xx overruns a buffer of its own on long paths: it works in WORK, on short names only.
file(COPY_FILE ${REFERENCE} ${WORK}/reference.in)
foreach(picture reference frame)
  set(source reference.in)
  if(picture STREQUAL "frame")
    set(source frame.hpgl)
  endif()
  file(REMOVE ${WORK}/${picture}.pbm)
  execute_process(COMMAND ${HP2XX} ${hp2xxOptions} -f ${picture}.pbm ${source}
    WORKING_DIRECTORY ${WORK}
    INPUT_FILE /dev/null RESULT_VARIABLE rc OUTPUT_VARIABLE hp2xxOut ERROR_VARIABLE hp2xxOut
    TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/${picture}.pbm)
    message(FATAL_ERROR "hp2xx failed (${rc}) on ${source}:\n${hp2xxOut}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${INK_MATCH} ${out} ${WORK}/reference.pbm ${WORK}/frame.pbm
    --sheet ${stepsX},${stepsY} --shrink 4 --radius ${RADIUS} --min ${MIN}
    --overlay ${WORK}/overlay.png
  RESULT_VARIABLE rc OUTPUT_VARIABLE matchOut ERROR_VARIABLE matchOut TIMEOUT 300)
message(STATUS "${matchOut}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pictures do not match (${rc}); see ${WORK}/overlay.png:\n${matchOut}")
endif()
