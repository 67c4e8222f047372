# The README's journal section, between the lines <!-- journal-language:begin --> and
# <!-- journal-language:end -->, is the output of `orvhost help journal` in a fenced block.
# Checks that it is; with -DUPDATE=ON writes it so (./dev readme). Variables: ORVHOST, README.
execute_process(COMMAND ${ORVHOST} help journal
  RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE stderr)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvhost help journal exited ${rc}:\n${stderr}")
endif()

set(begin "<!-- journal-language:begin -->")
set(end "<!-- journal-language:end -->")
file(READ ${README} readme)
string(FIND "${readme}" "${begin}" beginAt)
string(FIND "${readme}" "${end}" endAt)
if(beginAt EQUAL -1 OR endAt LESS beginAt)
  message(FATAL_ERROR "${README} lacks the lines ${begin} and ${end}, in that order")
endif()
string(LENGTH "${begin}" beginLength)
math(EXPR bodyAt "${beginAt} + ${beginLength}")
math(EXPR bodyLength "${endAt} - ${bodyAt}")
string(SUBSTRING "${readme}" ${bodyAt} ${bodyLength} body)
set(wanted "\n```text\n${help}```\n")

if(UPDATE)
  string(SUBSTRING "${readme}" 0 ${bodyAt} head)
  string(SUBSTRING "${readme}" ${endAt} -1 tail)
  file(WRITE ${README} "${head}${wanted}${tail}")
  message(STATUS "${README}: the journal section is now `orvhost help journal`")
  return()
endif()
if(NOT body STREQUAL wanted)
  message(FATAL_ERROR "the journal section of ${README} is not `orvhost help journal` (./dev readme "
                      "writes it)\n--- README.md:${body}--- orvhost help journal:${wanted}")
endif()
