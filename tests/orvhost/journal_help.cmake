# The journal page's language section, between the lines <!-- journal-language:begin --> and
# <!-- journal-language:end -->, is the output of `orvhost help journal` in a fenced block.
# Checks that it is; with -DUPDATE=ON writes it so (./dev readme). Variables: ORVHOST, PAGE (the
# page, docs/journal.md).
execute_process(COMMAND ${ORVHOST} help journal
  RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE stderr)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvhost help journal exited ${rc}:\n${stderr}")
endif()

set(begin "<!-- journal-language:begin -->")
set(end "<!-- journal-language:end -->")
file(READ ${PAGE} page)
string(FIND "${page}" "${begin}" beginAt)
string(FIND "${page}" "${end}" endAt)
if(beginAt EQUAL -1 OR endAt LESS beginAt)
  message(FATAL_ERROR "${PAGE} lacks the lines ${begin} and ${end}, in that order")
endif()
string(LENGTH "${begin}" beginLength)
math(EXPR bodyAt "${beginAt} + ${beginLength}")
math(EXPR bodyLength "${endAt} - ${bodyAt}")
string(SUBSTRING "${page}" ${bodyAt} ${bodyLength} body)
set(wanted "\n```text\n${help}```\n")

if(UPDATE)
  string(SUBSTRING "${page}" 0 ${bodyAt} head)
  string(SUBSTRING "${page}" ${endAt} -1 tail)
  file(WRITE ${PAGE} "${head}${wanted}${tail}")
  message(STATUS "${PAGE}: the journal section is now `orvhost help journal`")
  return()
endif()
if(NOT body STREQUAL wanted)
  message(FATAL_ERROR "the journal section of ${PAGE} is not `orvhost help journal` (./dev readme "
                      "writes it)\n--- ${PAGE}:${body}--- orvhost help journal:${wanted}")
endif()
