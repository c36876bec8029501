# Compiler and linker hardening of every program and library this project
# builds, as Debian's own builds have them: stack protector, fortified libc
# calls, stack-clash and control-flow protection, full RELRO with immediate
# binding, position-independent executables.
#
# Only optimised builds get them: _FORTIFY_SOURCE needs optimisation, and the
# sanitizer build (scripts/test.sh) keeps its own instrumentation undisturbed.
# tests/packaging checks the installed binaries of an optimised build.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES C CXX)

set(VDL_HARDENED_CONFIGS Release RelWithDebInfo MinSizeRel)
set(VDL_HARDENING_ACTIVE OFF)
if(NOT VDL_SANITIZE AND CMAKE_BUILD_TYPE IN_LIST VDL_HARDENED_CONFIGS)
  set(VDL_HARDENING_ACTIVE ON)
endif()

if(VDL_HARDENING_ACTIVE)
  # A toolchain that predefines another level would warn on a plain -D.
  set(VDL_HARDENING_COMPILE_FLAGS -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  # Not every architecture has these (-fcf-protection is x86 only).
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VDL_HAS${flag}" supported)
    check_c_compiler_flag(${flag} ${supported}_C)
    check_cxx_compiler_flag(${flag} ${supported}_CXX)
    if(${supported}_C AND ${supported}_CXX)
      list(APPEND VDL_HARDENING_COMPILE_FLAGS ${flag})
    endif()
  endforeach()
  add_compile_options(${VDL_HARDENING_COMPILE_FLAGS})
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  if(NOT CMAKE_C_LINK_PIE_SUPPORTED OR NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "The linker cannot make position-independent executables: programs are built without PIE")
  endif()
  list(JOIN VDL_HARDENING_COMPILE_FLAGS " " flags)
  message(STATUS "Hardening: ${flags} -Wl,-z,relro,-z,now -pie")
endif()
