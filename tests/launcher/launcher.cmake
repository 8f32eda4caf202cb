# The launcher's tests.
#
# launcher_standin stands in for a repair program: MainFormTest copies the launcher and it into
# a temporary tree (Sondrake, HVN/HVN, MRV/MRV) and presses the buttons. InstallTest installs
# the suite into a temporary prefix with `cmake --install` of this build tree, so it needs every
# installed target built first.
add_executable(launcher_standin ${CMAKE_CURRENT_LIST_DIR}/StandInProgram.cpp)

# launcher_standin_bound is the same stand-in bound to a library of its own found beside it
# (RPATH $ORIGIN), as the programs are bound to their engines: without that library the
# dynamic loader ends it at once, which the launcher must report.
add_library(launcher_standin_engine SHARED ${CMAKE_CURRENT_LIST_DIR}/StandInEngine.cpp)
add_executable(launcher_standin_bound ${CMAKE_CURRENT_LIST_DIR}/StandInProgram.cpp)
target_compile_definitions(launcher_standin_bound PRIVATE STANDIN_WITH_ENGINE)
target_include_directories(launcher_standin_bound PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(launcher_standin_bound PRIVATE launcher_standin_engine)
set_target_properties(launcher_standin_bound PROPERTIES BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN")

set(SUITE_INSTALLED_TARGETS Sondrake HVN_program MRV_program HVN MRV)

# MainFormTest and DetachedStartTest:
target_compile_definitions(launcher_tests PRIVATE
  LAUNCHER_STANDIN="$<TARGET_FILE:launcher_standin>"
  LAUNCHER_STANDIN_BOUND="$<TARGET_FILE:launcher_standin_bound>"
  LAUNCHER_STANDIN_ENGINE="$<TARGET_FILE:launcher_standin_engine>")
add_dependencies(launcher_tests launcher_standin launcher_standin_bound Sondrake)

# InstallTest:
target_compile_definitions(launcher_tests PRIVATE
  SUITE_CMAKE_COMMAND="${CMAKE_COMMAND}" SUITE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(launcher_tests ${SUITE_INSTALLED_TARGETS})

# The version texts (frontend_common/KestroInfoTest) are checked on every program and library
# the build makes.
add_dependencies(frontend_common_tests ${SUITE_INSTALLED_TARGETS})
