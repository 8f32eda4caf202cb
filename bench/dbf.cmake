# The DBF engine's benchmark: AnalyzeTable over a generated table of at least 1 GiB.
add_executable(dbf_analyze_bench ${CMAKE_CURRENT_LIST_DIR}/dbf_analyze_bench.cpp)
target_link_libraries(dbf_analyze_bench PRIVATE dbf_engine_core)

# The record report of HVN over a table of 10 million records: time to open, time to jump to
# the end. Needs the desktop programs.
if(TARGET hvn_forms)
  add_executable(hvn_report ${CMAKE_CURRENT_LIST_DIR}/hvn_report.cpp)
  target_link_libraries(hvn_report PRIVATE hvn_forms)
endif()
