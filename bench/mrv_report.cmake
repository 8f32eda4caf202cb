# The report store and the "Recovered Objects" window of MRV on a table of 10 million rows
# (mrv_report --help). Needs the desktop programs' forms.
if(TARGET mrv_forms)
  add_executable(mrv_report mrv_report.cpp)
  target_link_libraries(mrv_report PRIVATE mrv_forms Qt6::Test)
endif()
