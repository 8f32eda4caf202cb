# The DBF engine's benchmark: AnalyzeTable over a generated table of at least 1 GiB.
add_executable(dbf_analyze_bench ${CMAKE_CURRENT_LIST_DIR}/dbf_analyze_bench.cpp)
target_link_libraries(dbf_analyze_bench PRIVATE dbf_engine_core)
