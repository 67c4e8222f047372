include(GoogleTest)

# Under Wine every test runs through tools/wine-run.sh (the win32 preset's emulator): in the
# project's prefix, never in $HOME/.wine, whatever the shell that started ctest holds; the prefix
# is made and set up (a crash ends the program, no debugger starts) before the first program
# runs in it; and each run has a time limit. A test that needs a prefix of its own names it in
# ORV_WINEPREFIX (tests/ole).

# orv_test(NAME SOURCES... [LIBS libs...] [PROPERTIES props...]): a GoogleTest program. Each of
# its tests is a CTest test of its own, named NAME.SUITE.TEST, with the test properties given;
# CTest finds them by listing the program's tests (under the emulator in the win32 preset) just
# before it runs them, again whenever the program has been rebuilt.
# OWN_MAIN: the program has a main of its own, which runs the tests (RUN_ALL_TESTS).
function(orv_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest ${T_LIBS})
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX ${name}.
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    # Parameterised tests are named by their row (INSTANCE/SUITE.TEST/ROW), with nothing appended.
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    # Listing starts a Wine process in the win32 preset, which is slow on a loaded machine.
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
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
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

# orv_program_test(NAME PROGRAM EXIT_CODE ARGS EXPECT [REJECT]): runs PROGRAM (a target, or a
# path) with ARGS and checks its exit code and output (tests/run_program.cmake; the lists there
# are separated by '|').
function(orv_program_test name program exit_code args expect)
  set(reject "")
  if(ARGC GREATER 5)
    set(reject "${ARGV5}")
  endif()
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
      -DPROGRAM=${program}
      -DEXIT_CODE=${exit_code}
      "-DARGS=${args}"
      "-DEXPECT=${expect}"
      "-DREJECT=${reject}"
      -P ${CMAKE_SOURCE_DIR}/tests/run_program.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()
