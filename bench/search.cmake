# The DBF search window's file search against find(1) over a generated tree of 100,000 files.
# It needs the program's forms (Qt), so it exists only when the programs are built.
if(TARGET hvn_forms)
  add_executable(search_files_bench ${CMAKE_CURRENT_LIST_DIR}/search_files.cpp)
  target_link_libraries(search_files_bench PRIVATE hvn_forms)
endif()
