# The warnings every target of the project is compiled with. They are errors only when
# SUITE_WERROR is on: the project's own checks (scripts/run-tests.sh, the fuzz build) turn it
# on, so a warning fails them, while a user's or a distribution's build with another compiler
# or build type is not stopped by a warning that compiler adds.
option(SUITE_WERROR "Treat compiler warnings as errors (the project's own checks turn it on)" OFF)
add_compile_options(
  -Wall -Wextra -Wpedantic
  -Wshadow -Wcast-align -Wconversion -Wformat=2 -Wno-format-nonliteral -Wimplicit-fallthrough
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
)
if(SUITE_WERROR)
  add_compile_options(-Werror)
endif()
