# One switch builds the whole tree, libraries and tests, under ASan and UBSan.
if(SUITE_SANITIZE)
  # At -O1 with line tables (-g1: all a sanitizer's stack needs) and the asserts on (NDEBUG
  # undefined), whatever the build type says: the options come after the build type's flags.
  # GCC 12 reports false maybe-uninitialized warnings inside std::variant under the sanitizers.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                      -O1 -g1 -UNDEBUG
                      $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
