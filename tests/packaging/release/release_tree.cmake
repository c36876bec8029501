# The release tree: the shipped programs built as a release builds them
# (cmake/BuildReleaseTree.cmake: Release, hardening flags, warnings are errors),
# then installed and packaged by test_packaging_release. Hardening needs an
# optimised build, which the sanitizer test build is not, so this tree is a
# second build; CI builds it first (.ci/run) and the fixture below then finds
# nothing left to do. Run alone: it compiles with every core.
set(VDL_RELEASE_TREE ${CMAKE_BINARY_DIR}/release)
add_test(NAME packaging_release_tree_build
  COMMAND ${CMAKE_COMMAND} -DVDL_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DVDL_RELEASE_DIR=${VDL_RELEASE_TREE}
          -P ${CMAKE_SOURCE_DIR}/cmake/BuildReleaseTree.cmake)
set_tests_properties(packaging_release_tree_build PROPERTIES
  LABELS integration FIXTURES_SETUP release_tree RUN_SERIAL ON TIMEOUT 3600)

add_executable(test_packaging_release
  ${CMAKE_CURRENT_LIST_DIR}/release_tree_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../integration/packaging_support.cpp)
target_include_directories(test_packaging_release PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../integration)
target_link_libraries(test_packaging_release PRIVATE vdl_test_support GTest::gtest_main)
target_compile_definitions(test_packaging_release PRIVATE VDL_RELEASE_TREE="${VDL_RELEASE_TREE}")
target_precompile_headers(test_packaging_release REUSE_FROM vdl_test_support)
target_compile_options(test_packaging_release PRIVATE -fPIC)
gtest_discover_tests(test_packaging_release
  PROPERTIES LABELS integration FIXTURES_REQUIRED release_tree TIMEOUT 600
  DISCOVERY_TIMEOUT 60)
