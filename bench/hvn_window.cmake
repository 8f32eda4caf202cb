# A single repair of a 1 GiB table through HVN's main window (offscreen) against the engine's
# own analysis of the same table. Needs the desktop programs.
if(TARGET hvn_forms)
  add_executable(hvn_window_repair ${CMAKE_CURRENT_LIST_DIR}/hvn_window_repair.cpp)
  target_link_libraries(hvn_window_repair PRIVATE hvn_forms)
endif()
