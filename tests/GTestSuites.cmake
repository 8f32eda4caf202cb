# Run after a GoogleTest program is built (suite_add_gtest in tests/CMakeLists.txt): asks the
# program for its cases (--gtest_list_tests) and writes OUTPUT, a CTest script with one test per
# suite, named after the suite, that runs the program on that suite (--gtest_filter=Suite.*).
# The program's main (tests/gtest_main) ends with 77 when every case it ran skipped: CTest
# shows that suite as skipped.
# One process per suite, not per case: under the sanitizers each process pays their start and
# the leak check at its end.
#
#   cmake -DPROGRAM=path -DOUTPUT=file -DTIMEOUT=seconds -P GTestSuites.cmake

# A failed listing leaves no script behind, so CTest shows the program's <name>_NOT_BUILT test
# rather than the suites of an earlier build.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()

# The listing names each suite at the start of a line ("Suite." or "Prefix/Suite/0.", then a
# comment for typed and value-parameterized ones), its cases indented below it.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite ${CMAKE_MATCH_1})
    # GoogleTestVerification is the suite GoogleTest adds for a parameterized suite without
    # values (a corpus suite without its corpus); every program that has one would register
    # the same CTest name.
    if(suite MATCHES "^DISABLED_" OR suite STREQUAL "GoogleTestVerification")
      continue()
    endif()
    string(APPEND script
      "add_test([=[${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${TIMEOUT} SKIP_RETURN_CODE 77)\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")
