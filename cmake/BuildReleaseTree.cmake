# Configures and builds the shipped programs as a release does: Release build
# type (so the hardening flags of cmake/Hardening.cmake apply), no tests and no
# benchmarks, every compiler warning of the project's code an error, and only
# the system's trust store. CI runs this before the test command, and the
# packaging tests run it (a no-op on a built tree) before checking the tree's
# installed programs and package:
#
#   cmake -DVDL_SOURCE_DIR=. -DVDL_RELEASE_DIR=build-test/release [-DVDL_JOBS=2] -P cmake/BuildReleaseTree.cmake
foreach(required VDL_SOURCE_DIR VDL_RELEASE_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "BuildReleaseTree.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED VDL_JOBS)
  cmake_host_system_information(RESULT VDL_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${VDL_SOURCE_DIR} -B ${VDL_RELEASE_DIR} -G Ninja
          -DCMAKE_BUILD_TYPE=Release -DVDL_SANITIZE=OFF -DVDL_BUILD_TESTS=OFF -DVDL_BUILD_BENCH=OFF
          -DVDL_BUILD_FUZZ=OFF -DVDL_WARNINGS_AS_ERRORS=ON -DVDL_EXTRA_CA_FILE=
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the release tree in ${VDL_RELEASE_DIR} failed")
endif()
# With tests and benchmarks off, the default target is exactly what ships
# (programs, libraries, menu entry, metadata, manual pages).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${VDL_RELEASE_DIR} -j ${VDL_JOBS} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the release tree in ${VDL_RELEASE_DIR} failed (a compiler warning is an error here)")
endif()
