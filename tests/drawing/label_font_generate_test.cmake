# The font table generator on small .jhf files: a glyph that goes on over the next line, CR LF
# line ends, coordinates that are special characters to CMake, and files it must refuse.
#   cmake -DGENERATOR=label_font_generate.cmake -DFIXTURES=dir -DWORK=dir -P this file
file(MAKE_DIRECTORY "${WORK}")

function(generate name result_var output_var error_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DINPUT=${FIXTURES}/${name}.jhf -DOUTPUT=${WORK}/${name}.cpp
            -DSYMBOL=kTestFont -DFIRST_CODE=65 -P ${GENERATOR}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  set(${result_var} "${result}" PARENT_SCOPE)
  # CMake wraps its messages: compare them as one line.
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  set(${error_var} "${error}" PARENT_SCOPE)
  if(result EQUAL 0)
    file(READ "${WORK}/${name}.cpp" output)
    set(${output_var} "${output}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_in text what)
  string(FIND "${text}" "${what}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "missing: ${what}\nin:\n${text}")
  endif()
endfunction()

generate(wrapped result output error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wrapped.jhf refused: ${error}")
endif()
# Glyph 65 is blank, 66 goes on over a line with a pen-up inside, 67 has ';', '\' and '['.
expect_in("${output}" "{-8, 8, 0, 0},  // 65")
expect_in("${output}" "{-5, 5, 0, 4},  // 66")
expect_in("${output}" "{-8, 8, 4, 2},  // 67")
expect_in("${output}"
          "    {0, -12}, {0, 2}, {kLabelFontPenUp, 0}, {0, 7}, {-23, 10}, {9, 0},\n")
expect_in("${output}" "/*firstCode=*/65,")
expect_in("${output}" "/*glyphCount=*/3,")
expect_in("${output}" "/*maxGlyphPoints=*/4,")
expect_in("${output}" "extern const LabelFont kTestFont = {")

foreach(refused IN ITEMS "truncated|ends inside glyph 1" "bad_header|byte 4: 0x41 in the header of glyph 0")
  string(REPLACE "|" ";" refused "${refused}")
  list(GET refused 0 name)
  list(GET refused 1 message)
  generate(${name} result output error)
  if(result EQUAL 0)
    message(SEND_ERROR "${name}.jhf was accepted")
  else()
    expect_in("${error}" "${message}")
  endif()
endforeach()
