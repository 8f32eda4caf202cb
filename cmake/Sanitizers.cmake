# One switch builds the whole tree, libraries and tests, under ASan and UBSan.
if(SUITE_SANITIZE)
  # GCC 12 reports false maybe-uninitialized warnings inside std::variant under the sanitizers.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g
                      $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
