# The launcher's tests.
#
# launcher_standin stands in for a repair program: MainFormTest copies the launcher and it into
# a temporary tree (Sondrake, HVN/HVN, MRV/MRV) and presses the buttons. InstallTest installs
# the suite into a temporary prefix with `cmake --install` of this build tree, so it needs every
# installed target built first.
add_executable(launcher_standin ${CMAKE_CURRENT_LIST_DIR}/StandInProgram.cpp)

set(SUITE_INSTALLED_TARGETS Sondrake HVN_program MRV_program HVN MRV)

# MainFormTest:
target_compile_definitions(launcher_tests PRIVATE
  LAUNCHER_STANDIN="$<TARGET_FILE:launcher_standin>")
add_dependencies(launcher_tests launcher_standin Sondrake)

# InstallTest:
target_compile_definitions(launcher_tests PRIVATE
  SUITE_CMAKE_COMMAND="${CMAKE_COMMAND}" SUITE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(launcher_tests ${SUITE_INSTALLED_TARGETS})

# The version texts (frontend_common/KestroInfoTest) are checked on every program and library
# the build makes.
add_dependencies(frontend_common_tests ${SUITE_INSTALLED_TARGETS})
