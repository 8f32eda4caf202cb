# `cmake --install <build> --prefix DIR` lays the suite out under DIR in the build tree's shape,
# so the launcher finds its programs and each program its engine library beside itself:
#
#   Sondrake            the launcher        Sondrake.hlp      its help
#   HVN/HVN             DBF repair program  HVN/libHVN.so     its engine   HVN/HVN.hlp
#   MRV/MRV             Access repair       MRV/libMRV.so     its engine   MRV/MRV.hlp
#   HVN/hvn-report, MRV/mrv-report          the engines' command-line front ends, for scripts
#
# and the launcher's desktop entry and icon under share/ of DIR, and uninstall.sh, which removes
# what the install laid out (cmake/InstallDesktop.cmake). The programs keep the RPATH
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
# prefix is known; so is the uninstaller, which lists what the install laid out. An install
# without DESTDIR into a prefix inside the user's home (the README's) also puts the entry and
# the icons where the desktop looks, under $XDG_DATA_HOME (~/.local/share when unset), and links
# Sondrake, HVN and MRV into ~/.local/bin; cmake/InstallDesktop.cmake says how.
option(SUITE_USER_DESKTOP_INTEGRATION
       "An install into a prefix inside $HOME (no DESTDIR) also adds the desktop entry and icons under XDG_DATA_HOME and links in ~/.local/bin"
       ON)
install(CODE "
  set(SUITE_DESKTOP_TEMPLATE [[${PROJECT_SOURCE_DIR}/launcher/sondrake.desktop.in]])
  set(SUITE_USER_DESKTOP_INTEGRATION ${SUITE_USER_DESKTOP_INTEGRATION})
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktop.cmake)
