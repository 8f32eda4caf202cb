# A single repair of a generated database through MRV's main window (offscreen) against the
# engine's own RepairDatabase of the same file (mrv_window_repair --help). Needs the desktop
# programs.
if(TARGET mrv_forms)
  add_executable(mrv_window_repair ${CMAKE_CURRENT_LIST_DIR}/mrv_window_repair.cpp)
  target_link_libraries(mrv_window_repair PRIVATE mrv_forms)
  target_compile_definitions(mrv_window_repair PRIVATE SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
