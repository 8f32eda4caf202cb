# Helpers for the three desktop programs (Qt 6 Widgets).
#
# Each program is a thin main.cpp over a static library of its forms; the GUI tests link the
# same library. Build tree and install tree have one shape: Sondrake at the top, HVN/ and MRV/
# with their engine library and help text beside each program.
#
# moc and rcc run only on the targets that hold Qt classes or resources (the forms libraries, the
# Qt Test programs): each autogen step is a build step and a compilation of its own, and the
# programs' main.cpp and the other libraries have neither.

# suite_qt_target(target): moc over target's classes, rcc over its .qrc files.
function(suite_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# suite_forms_library(name DIR dir [EXCLUDE file ...] LIBS ...): every .cpp/.h/.qrc under dir
# but main.cpp and the files EXCLUDE names (relative to dir), which another library holds.
function(suite_forms_library name)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  suite_qt_target(${name})
  # Headers are named from the project root ("frontend_common/platform/Dialogs.h"), so the
  # platform/ folders of the layers cannot be taken for one another.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
endfunction()

# suite_add_program(target OUTPUT_DIR dir SOURCES ... LIBS ...): a program bound to its
# libraries at load time (-z now) that finds them beside itself (RPATH $ORIGIN).
function(suite_add_program target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_link_options(${target} PRIVATE -Wl,-z,now)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON)
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  suite_version_note(${target})
endfunction()
