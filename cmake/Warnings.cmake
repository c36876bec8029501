# Warnings and sanitizers for the project's own targets.
add_library(vdl_options INTERFACE)
target_compile_options(vdl_options INTERFACE -Wall -Wextra)
if(VDL_SANITIZE)
  target_compile_options(vdl_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vdl_options INTERFACE -fsanitize=address,undefined)
  # The runner is C and links the same runtime.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
