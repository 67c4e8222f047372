# Turns a Hershey font in James Hurt's .jhf format into a C++ table for label_font.h.
#
#   cmake -DINPUT=rowmans.jhf -DOUTPUT=label_font_roman_simplex.cpp -DSYMBOL=kRomanSimplexFont
#         -DFIRST_CODE=32 -P label_font_generate.cmake
#
# A .jhf file holds one glyph after another, the glyphs for consecutive character codes from
# FIRST_CODE on. Each glyph is a fixed header, five columns of glyph number and three of vertex
# count, then that many vertices of two characters each, x then y, each coordinate being its
# character code minus that of 'R'. The first vertex is the glyph's left and right extent; the
# vertex " R" lifts the pen. A long glyph may go on over several lines: line breaks inside the
# vertices are skipped.
#
# The file is read as hex so that no character of it (';', '\', '[') means anything to CMake.
# Anything malformed stops the build with the byte offset: the table is built, never guessed.
cmake_minimum_required(VERSION 3.25)

foreach(var INPUT OUTPUT SYMBOL FIRST_CODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "label_font_generate: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "label_font_generate: ${INPUT} not found (install hershey-fonts-data)")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")

# Parser state: HEADER collects the eight header columns, BODY the vertices.
set(state HEADER)
set(header "")
set(offset 0)
set(glyph_count 0)
set(point_count 0)
set(max_points 0)
set(glyph_rows "")
set(point_rows "")
set(row "")
set(row_items 0)

foreach(byte IN LISTS bytes)
  set(at ${offset})
  math(EXPR offset "${offset} + 1")
  if(state STREQUAL "HEADER")
    if(header STREQUAL "" AND (byte STREQUAL "0a" OR byte STREQUAL "0d"))
      continue()  # blank lines and line ends between glyphs
    endif()
    if(byte STREQUAL "20")
      string(APPEND header " ")
    elseif(byte MATCHES "^3[0-9]$")
      string(SUBSTRING "${byte}" 1 1 digit)
      string(APPEND header "${digit}")
    else()
      message(FATAL_ERROR "${INPUT}: byte ${at}: 0x${byte} in the header of glyph ${glyph_count}")
    endif()
    string(LENGTH "${header}" header_length)
    if(header_length EQUAL 8)
      string(SUBSTRING "${header}" 5 3 vertices)
      string(STRIP "${vertices}" vertices)
      if(vertices STREQUAL "" OR vertices LESS 1)
        message(FATAL_ERROR "${INPUT}: byte ${at}: glyph ${glyph_count} has no extent pair")
      endif()
      math(EXPR remaining "${vertices} * 2")
      set(coords "")
      set(state BODY)
    endif()
  else()
    if(byte STREQUAL "0a" OR byte STREQUAL "0d")
      continue()  # a glyph that goes on over the next line
    endif()
    math(EXPR value "0x${byte}")
    if(value LESS 32 OR value GREATER 126)
      message(FATAL_ERROR "${INPUT}: byte ${at}: 0x${byte} in the vertices of glyph ${glyph_count}")
    endif()
    math(EXPR value "${value} - 82")
    list(APPEND coords ${value})
    math(EXPR remaining "${remaining} - 1")
    if(remaining EQUAL 0)
      # A whole glyph: its extent, then its vertices with pen-up marks.
      list(POP_FRONT coords left right)
      set(first ${point_count})
      set(count 0)
      while(coords)
        list(POP_FRONT coords x y)
        if(x EQUAL -50 AND y EQUAL 0)
          set(x "kLabelFontPenUp")
          set(y "0")
        endif()
        if(row_items GREATER 0)
          string(APPEND row " ")
        endif()
        string(APPEND row "{${x}, ${y}},")
        math(EXPR row_items "${row_items} + 1")
        if(row_items EQUAL 8)
          string(APPEND point_rows "    ${row}\n")
          set(row "")
          set(row_items 0)
        endif()
        math(EXPR count "${count} + 1")
      endwhile()
      math(EXPR point_count "${point_count} + ${count}")
      if(count GREATER max_points)
        set(max_points ${count})
      endif()
      math(EXPR code "${FIRST_CODE} + ${glyph_count}")
      string(APPEND glyph_rows "    {${left}, ${right}, ${first}, ${count}},  // ${code}\n")
      math(EXPR glyph_count "${glyph_count} + 1")
      set(header "")
      set(state HEADER)
    endif()
  endif()
endforeach()

if(NOT state STREQUAL "HEADER" OR NOT header STREQUAL "")
  message(FATAL_ERROR "${INPUT}: ends inside glyph ${glyph_count} (${size} bytes)")
endif()
if(glyph_count EQUAL 0)
  message(FATAL_ERROR "${INPUT}: holds no glyph")
endif()
math(EXPR last_code "${FIRST_CODE} + ${glyph_count} - 1")
if(last_code GREATER 255 OR point_count GREATER 65535)
  message(FATAL_ERROR "${INPUT}: ${glyph_count} glyphs, ${point_count} vertices: too many")
endif()
if(row_items GREATER 0)
  string(APPEND point_rows "    ${row}\n")
endif()
if(point_count EQUAL 0)
  set(point_rows "    {kLabelFontPenUp, 0},  // no glyph draws anything\n")
endif()

get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
"// Made at build time from ${input_name} by label_font_generate.cmake; not to be edited.
// The Hershey fonts were originally created by Dr. A. V. Hershey while working at the U. S.
// National Bureau of Standards. The format of the font data was originally created by
// James Hurt, Cognition, Inc.
#include \"label_font.h\"

namespace drawing {
namespace {

constexpr LabelFontPoint kPoints[] = {
${point_rows}};

constexpr LabelGlyph kGlyphs[] = {
${glyph_rows}};

}  // namespace

extern const LabelFont ${SYMBOL} = {
    /*name=*/\"${input_name}\",
    /*firstCode=*/${FIRST_CODE},
    /*glyphCount=*/${glyph_count},
    /*maxGlyphPoints=*/${max_points},
    /*glyphs=*/kGlyphs,
    /*points=*/kPoints,
};

}  // namespace drawing
")
