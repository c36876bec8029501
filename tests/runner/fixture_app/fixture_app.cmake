# The stand-in application library of the runner's tests (tests/runner/gui):
# the tests run a copy of verdalo_app with this library as its lib/libapp.so.
add_library(runner_fixture_app SHARED ${CMAKE_CURRENT_LIST_DIR}/fixture_app.cpp)
target_link_libraries(runner_fixture_app PRIVATE
  vdl_options toolkit PkgConfig::GTKMM PkgConfig::GTK3 nlohmann_json::nlohmann_json)
target_compile_features(runner_fixture_app PRIVATE cxx_std_20)
target_link_options(runner_fixture_app PRIVATE -Wl,--no-undefined)
set_target_properties(runner_fixture_app PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/runner/fixture_app)
if(TARGET test_runner_gui)
  add_dependencies(test_runner_gui runner_fixture_app verdalo_app)
endif()
