# The DBF engine's tests. They link dbf_engine_core; one case loads libHVN.so itself, and the
# corpus cases ask python3-dbfread (tests/dbf_engine/dbf_oracle.py) what the real tables hold. The
# cases that read the records as the DBF program shows them use the program's own reader
# (hvn_reader), which exists when the desktop programs are built; so do the cases that find
# the memo twin as both the engine and the program find it.
set(DBF_ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DbfTestUtil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzeTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorScanTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordAreaTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FoxProBlockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldValueRepairTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoTypeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WriterQuirksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Level7TableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpanSplitterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordStrideTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DbfOracle.cpp)
# hvn.h compiled as C, in a library of its own: the test programs share a C++ precompiled
# header, which a C source cannot use.
add_library(hvn_header_as_c STATIC ${CMAKE_CURRENT_LIST_DIR}/HvnHeaderAsC.c)
target_include_directories(hvn_header_as_c PRIVATE ${PROJECT_SOURCE_DIR}/dbf_engine/include
                                                  ${PROJECT_SOURCE_DIR}/engine_common/include)
set(DBF_ENGINE_TEST_LIBS dbf_engine_core)
if(TARGET hvn_reader)
  list(APPEND DBF_ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ProgramReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoTwinTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OracleMatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CorpusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DamagedCorpusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LostSpanChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LostFirstSectorTest.cpp)
  # The reader first: its calls of RepairFieldValue and ReadMemoText are resolved by the
  # engine that follows it.
  set(DBF_ENGINE_TEST_LIBS hvn_reader dbf_engine_core)
endif()
suite_add_gtest(dbf_engine_tests SOURCES ${DBF_ENGINE_TEST_SOURCES} LIBS ${DBF_ENGINE_TEST_LIBS} hvn_header_as_c)
target_compile_definitions(dbf_engine_tests PRIVATE HVN_LIBRARY_PATH="$<TARGET_FILE:HVN>")
add_dependencies(dbf_engine_tests HVN)
