# Flags every target of the project shares.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Text inside the program is GBK; sources are UTF-8. GB18030 encodes every GBK character as
# GBK does and also covers the few non-GBK characters in the standard headers (<chrono>'s
# "\u00b5s"), which plain GBK refuses. Clang only knows UTF-8 as execution character set, so
# the fuzz build (clang) keeps UTF-8 literals; nothing it checks depends on them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>)
endif()

if(SH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SH_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(SH_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
