# The DBF engine's benchmark: AnalyzeTable over a generated table of at least 1 GiB.
add_executable(dbf_analyze_bench ${CMAKE_CURRENT_LIST_DIR}/dbf_analyze_bench.cpp)
target_link_libraries(dbf_analyze_bench PRIVATE dbf_engine_core)

# The record report of HVN over a table of 10 million records: time to open, time to jump to
# the end. Needs the desktop programs.
if(TARGET hvn_forms)
  add_executable(hvn_report ${CMAKE_CURRENT_LIST_DIR}/hvn_report.cpp)
  target_link_libraries(hvn_report PRIVATE hvn_forms)
endif()

# How much of each corpus table a lost first sector (512 bytes, 4 KiB) leaves readable, cell by
# cell against the sound table, read with the DBF program's own reader (the tests' reading).
if(TARGET hvn_reader)
  add_executable(dbf_lost_sector_cells ${CMAKE_CURRENT_LIST_DIR}/dbf_lost_sector_cells.cpp
                 ${PROJECT_SOURCE_DIR}/tests/dbf_engine/ProgramReader.cpp
                 ${PROJECT_SOURCE_DIR}/tests/dbf_engine/DbfTestUtil.cpp)
  target_include_directories(dbf_lost_sector_cells PRIVATE ${PROJECT_SOURCE_DIR}/tests/dbf_engine)
  target_link_libraries(dbf_lost_sector_cells PRIVATE test_support hvn_reader dbf_engine_core)
endif()
