# `cmake --install <build> --prefix DIR` lays the suite out under DIR in the build tree's shape,
# so the launcher finds its programs and each program its engine library beside itself:
#
#   Sondrake            the launcher        Sondrake.hlp      its help
#   HVN/HVN             DBF repair program  HVN/libHVN.so     its engine   HVN/HVN.hlp
#   MRV/MRV             Access repair       MRV/libMRV.so     its engine   MRV/MRV.hlp
#   HVN/hvn-report, MRV/mrv-report          the engines' command-line front ends, for scripts
#
# and the launcher's desktop entry and icon under share/ of DIR. The programs keep the RPATH
# $ORIGIN and their immediate binding from suite_add_program (cmake/Programs.cmake), the tools
# theirs from tools/CMakeLists.txt, so the installed tree runs from wherever it lies, with no other file.
install(TARGETS Sondrake RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/launcher/help/Sondrake.hlp DESTINATION .)

install(TARGETS HVN_program RUNTIME DESTINATION HVN)
install(TARGETS HVN LIBRARY DESTINATION HVN)
install(TARGETS hvn-report RUNTIME DESTINATION HVN)
install(FILES ${PROJECT_SOURCE_DIR}/dbf_repair/help/HVN.hlp DESTINATION HVN)

install(TARGETS MRV_program RUNTIME DESTINATION MRV)
install(TARGETS MRV LIBRARY DESTINATION MRV)
install(TARGETS mrv-report RUNTIME DESTINATION MRV)
install(FILES ${PROJECT_SOURCE_DIR}/mdb_repair/help/MRV.hlp DESTINATION MRV)

install(FILES ${PROJECT_SOURCE_DIR}/launcher/resources/icon.png
        DESTINATION share/icons/hicolor/48x48/apps RENAME sondrake.png)
install(FILES ${PROJECT_SOURCE_DIR}/launcher/resources/icon-128.png
        DESTINATION share/icons/hicolor/128x128/apps RENAME sondrake.png)

# The desktop entry names the installed launcher, so it is written at install time, when the
# prefix is known. The Exec key is a quoted command line (freedesktop.org desktop entries): inside
# the quotes '\', '"', '`' and '$' take a backslash, '%' is doubled, and then the key's own
# string escapes double every backslash.
set(SUITE_DESKTOP_TEMPLATE ${PROJECT_SOURCE_DIR}/launcher/sondrake.desktop.in)
install(CODE "set(SUITE_DESKTOP_TEMPLATE \"${SUITE_DESKTOP_TEMPLATE}\")")
install(CODE [[
  set(launcher "${CMAKE_INSTALL_PREFIX}/Sondrake")
  string(REPLACE "\\" "\\\\" quoted "${launcher}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\n" "\\n" quoted "${quoted}")
  set(SONDRAKE_EXEC "\"${quoted}\"")
  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/sondrake.desktop")
  message(STATUS "Installing: ${entry}")
  configure_file("${SUITE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
]])
