# The length of a DXF drawing's strokes as our reader draws them (dxf_extent --length) against
# ezdxf's flattened paths (ezdxf_lengths.py), within a relative tolerance. Variables: EMULATOR
# (may be empty), EXTENT, PYTHON, LENGTHS, DRAWING, TOLERANCE (a fraction).
execute_process(COMMAND ${EMULATOR} ${EXTENT} ${DRAWING} --length
  RESULT_VARIABLE rc OUTPUT_VARIABLE ours ERROR_VARIABLE oursError TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dxf_extent failed (${rc}): ${oursError}")
endif()
execute_process(COMMAND ${PYTHON} ${LENGTHS} ${DRAWING}
  RESULT_VARIABLE rc OUTPUT_VARIABLE theirs ERROR_VARIABLE theirsError TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ezdxf_lengths failed (${rc}): ${theirsError}")
endif()
string(STRIP "${ours}" ours)
string(STRIP "${theirs}" theirs)
execute_process(COMMAND ${PYTHON} -c
  "import sys; a=float(sys.argv[1]); b=float(sys.argv[2]); t=float(sys.argv[3]); print('ours %g, ezdxf %g, off by %.4f%%' % (a, b, 100*abs(a-b)/b)); sys.exit(0 if abs(a-b) <= t*b else 1)"
  ${ours} ${theirs} ${TOLERANCE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict)
message(STATUS "${verdict}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the lengths differ: ${verdict}")
endif()
