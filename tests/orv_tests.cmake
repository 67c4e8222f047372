# orv_test(NAME SOURCES... [LIBS libs...]): a GoogleTest program, registered as one test.
function(orv_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# orv_journal_test(NAME MODULE JOURNAL): plays tests/journals/JOURNAL.journal through orvhost
# and compares the output with JOURNAL.expect (hex bytes) and, where present, the trace with
# JOURNAL.trace. A JOURNAL.fail file instead names the message that the failing run must print.
function(orv_journal_test name module journal)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
      -DORVHOST=$<TARGET_FILE:orvhost>
      -DMODULE=$<TARGET_FILE:${module}>
      -DJOURNAL=${CMAKE_SOURCE_DIR}/tests/journals/${journal}
      -DWORK=${CMAKE_BINARY_DIR}/journal-runs/${name}
      ${ARGN}
      -P ${CMAKE_SOURCE_DIR}/tests/run_journal.cmake)
endfunction()
