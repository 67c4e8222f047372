# The drawings of a folder, for the --reorder tests: include() it with DRAWINGS (a folder, or
# one file) set; it sets `drawings` to every file there but the folder's README.md and
# MANIFEST.tsv, in name order, so that a drawing of a new format counts once it is there.
if(IS_DIRECTORY "${DRAWINGS}")
  file(GLOB drawings LIST_DIRECTORIES false "${DRAWINGS}/*")
  list(FILTER drawings EXCLUDE REGEX "/(README\\.md|MANIFEST\\.tsv)$")
else()
  set(drawings "${DRAWINGS}")
endif()
list(SORT drawings)
list(LENGTH drawings count)
if(count EQUAL 0)
  message(FATAL_ERROR "no drawing in ${DRAWINGS}")
endif()
message(STATUS "${count} drawings in ${DRAWINGS}")
file(MAKE_DIRECTORY ${WORK})
