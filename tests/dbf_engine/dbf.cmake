# The DBF engine's tests. They link dbf_engine_core; one case loads libHVN.so itself, and the
# corpus cases ask python3-dbfread (scripts/dbf_oracle.py) what the real tables hold.
suite_add_gtest(dbf_engine_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DbfTestUtil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzeTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorScanTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordAreaTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldValueRepairTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DbfOracle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CorpusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DamagedCorpusTest.cpp
  LIBS dbf_engine_core)
target_compile_definitions(dbf_engine_tests PRIVATE HVN_LIBRARY_PATH="$<TARGET_FILE:HVN>")
add_dependencies(dbf_engine_tests HVN)
