# Warnings and sanitizers for the project's own targets.
add_library(vdl_options INTERFACE)
target_compile_options(vdl_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
# The test build (scripts/test.sh) turns every warning of our code into an error.
option(VDL_WARNINGS_AS_ERRORS "Fail the build on any compiler warning in the project's code" OFF)
if(VDL_WARNINGS_AS_ERRORS)
  target_compile_options(vdl_options INTERFACE -Werror)
endif()
if(VDL_SANITIZE)
  target_compile_options(vdl_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vdl_options INTERFACE -fsanitize=address,undefined)
  # gcc 12's LeakSanitizer crashes at exit on the thread-local storage of a
  # library first loaded at run time; GIO loads its GnuTLS backend that way.
  # Linking GnuTLS at start puts its thread-local storage in the static block.
  find_library(VDL_GNUTLS_RUNTIME NAMES libgnutls.so.30 gnutls)
  if(VDL_GNUTLS_RUNTIME)
    target_link_options(vdl_options INTERFACE
      "LINKER:--push-state,--no-as-needed,${VDL_GNUTLS_RUNTIME},--pop-state")
  endif()
  # The runner is C and links the same runtime.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
