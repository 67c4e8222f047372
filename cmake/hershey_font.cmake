# orv_hershey_font_table(TARGET FILE SYMBOL WHAT): adds to TARGET a table of the Hershey font
# FILE (a .jhf of the hershey-fonts-data package) as the LabelFont SYMBOL, made at build time by
# drawing/label_font_generate.cmake, so that it runs on the build machine in a cross build too.
# WHAT names the table in the build's messages.
function(orv_hershey_font_table target file symbol what)
  string(MAKE_C_IDENTIFIER "${file}" var)
  find_file(ORV_HERSHEY_${var} ${file} PATHS /usr/share/hershey-fonts
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ORV_HERSHEY_${var})
    message(FATAL_ERROR "${file} not found: install hershey-fonts-data (./dev setup)")
  endif()
  set(input ${ORV_HERSHEY_${var}})
  set(generator ${PROJECT_SOURCE_DIR}/drawing/label_font_generate.cmake)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -DFIRST_CODE=32 -P ${generator}
    DEPENDS ${input} ${generator}
    COMMENT "${what} from ${input}")
  target_sources(${target} PRIVATE ${output})
endfunction()
