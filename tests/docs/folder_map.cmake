# The README's folder map matches the tree: every folder at the top of ROOT (but the hidden ones,
# the build's and the demo's output, build/ and out/) has its line in the map, a list item that
# starts with [`NAME/`](NAME/), and every folder the map names exists. Fails with one line for
# each folder missing from the map or from the tree. Variable: ROOT, the tree to check.
cmake_minimum_required(VERSION 3.25)

file(READ "${ROOT}/README.md" readme)
string(REGEX MATCHALL "\n- \\[`[^`/]+/`\\]" items "${readme}")
set(mapped "")
foreach(item IN LISTS items)
  string(REGEX REPLACE "^\n- \\[`([^`/]+)/`\\]$" "\\1" name "${item}")
  list(APPEND mapped "${name}")
endforeach()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^\\." AND NOT entry STREQUAL "build"
     AND NOT entry STREQUAL "out")
    list(APPEND folders "${entry}")
  endif()
endforeach()

set(problems "")
foreach(folder IN LISTS folders)
  if(NOT folder IN_LIST mapped)
    list(APPEND problems "README.md: the folder map has no line for ${folder}/")
  endif()
endforeach()
foreach(name IN LISTS mapped)
  if(NOT IS_DIRECTORY "${ROOT}/${name}" AND NOT name MATCHES "^\\.")
    list(APPEND problems "README.md: the folder map names ${name}/, which is no folder")
  endif()
endforeach()
foreach(line IN LISTS problems)
  message(NOTICE "${line}")
endforeach()
list(LENGTH problems count)
if(count GREATER 0)
  message(FATAL_ERROR "the folder map does not match the tree (${count})")
endif()
