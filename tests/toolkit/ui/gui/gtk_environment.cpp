// Opens the display once for every GUI test of this program.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <cstdlib>

namespace {

class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Mesa's software GL probe costs time and memory under Xvfb.
    setenv("GDK_GL", "disable", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under Xvfb (scripts/test.sh)";
    Gtk::Main::init_gtkmm_internals();
  }
};

[[maybe_unused]] ::testing::Environment* const kGtkEnvironment =
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

}  // namespace
