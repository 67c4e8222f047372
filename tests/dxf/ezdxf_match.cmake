# Plays a DXF drawing through orvhost and a driver (fitted to the default sheet), has ezdxf draw
# it on the same sheet at the same place (ezdxf_picture.py, placed by the extent of our reading,
# from dxf_extent), and compares the two pictures' ink (ink_match). Variables: EMULATOR (may be
# empty), ORVHOST, MODULE, DRAWING, PYTHON, PICTURE (ezdxf_picture.py), EXTENT (dxf_extent),
# INK_MATCH, SHEET_MM (WIDTHxHEIGHT of the sheet the drawing is fitted to), RADIUS, MIN, WORK.
file(MAKE_DIRECTORY ${WORK})
set(out ${WORK}/out.bin)
file(REMOVE ${out})
execute_process(COMMAND ${EMULATOR} ${ORVHOST} plot ${MODULE} ${DRAWING} -o ${out}
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvhost exited ${rc}:\n${stdout}${stderr}")
endif()
if(NOT stderr MATCHES "to fit on sheet 0,")
  message(FATAL_ERROR "orvhost should have fitted the drawing to sheet 0; it printed:\n${stderr}")
endif()
execute_process(COMMAND ${EMULATOR} ${EXTENT} ${DRAWING}
  RESULT_VARIABLE rc OUTPUT_VARIABLE extent ERROR_VARIABLE extentError TIMEOUT 120)
string(STRIP "${extent}" extent)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dxf_extent failed (${rc}): ${extentError}")
endif()

# The sheet in steps of 1/300 inch, as the raster page has them, and a quarter of that for the
# pictures compared.
string(REGEX MATCH "^([0-9]+)x([0-9]+)$" size "${SHEET_MM}")
set(mmX ${CMAKE_MATCH_1})
set(mmY ${CMAKE_MATCH_2})
math(EXPR stepsX "(${mmX} * 3000 + 127) / 254 + 1")
math(EXPR stepsY "(${mmY} * 3000 + 127) / 254 + 1")
math(EXPR pixelsX "(${stepsX} + 3) / 4")
math(EXPR pixelsY "(${stepsY} + 3) / 4")
execute_process(COMMAND ${PYTHON} ${PICTURE} ${DRAWING} ${WORK}/reference.pbm ${WORK}/frame.pbm
    --pixels ${pixelsX},${pixelsY} --sheet-mm ${mmX},${mmY} --extent ${extent}
  RESULT_VARIABLE rc OUTPUT_VARIABLE pyOut ERROR_VARIABLE pyOut TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ezdxf's picture failed (${rc}):\n${pyOut}")
endif()
execute_process(COMMAND ${EMULATOR} ${INK_MATCH} ${out} ${WORK}/reference.pbm ${WORK}/frame.pbm
    --sheet ${stepsX},${stepsY} --shrink 4 --radius ${RADIUS} --min ${MIN}
    --overlay ${WORK}/overlay.png
  RESULT_VARIABLE rc OUTPUT_VARIABLE matchOut ERROR_VARIABLE matchOut TIMEOUT 300)
message(STATUS "${matchOut}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pictures do not match (${rc}); see ${WORK}/overlay.png:\n${matchOut}")
endif()
