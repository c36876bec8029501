// The portal watcher against a fake desktop portal on a private bus daemon.
#include "toolkit/core/theme_portal.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::tk {
namespace {

using testing::runUntil;
using namespace std::chrono_literals;

// A dbus-daemon of our own for one test.
class PrivateBus {
 public:
  // Starts a session dbus-daemon that prints its address on stdout. If spawning fails the address
  // stays empty and the fixture skips the test.
  PrivateBus() {
    gchar* argv[] = {const_cast<gchar*>("dbus-daemon"), const_cast<gchar*>("--session"),
                     const_cast<gchar*>("--nofork"), const_cast<gchar*>("--print-address=1"), nullptr};
    gint out = -1;
    GErrorPtr error;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &_pid, nullptr, &out,
                                  nullptr, error.out())) {
      return;
    }
    // Reads one byte at a time up to the first newline, blocking until the daemon has printed its
    // address line.
    std::string line;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    close(out);
    _address = line;
  }
  // Only a spawned daemon is stopped: SIGTERM ends it and g_spawn_close_pid releases the pid.
  ~PrivateBus() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      g_spawn_close_pid(_pid);
    }
  }
  const std::string& address() const { return _address; }

 private:
  // 0 means no daemon was started.
  GPid _pid = 0;
  std::string _address;
};

// Describes the Settings interface the fake serves: Read and ReadOne both take a namespace and a
// key and return a variant, and SettingChanged carries namespace, key and value.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// Serves org.freedesktop.portal.Settings with one colour-scheme value. An old
// portal (version 1) has no ReadOne and wraps Read's answer in a second variant.
class FakePortal {
 public:
  // Connects to the private bus as a message-bus client, registers the Settings object at the
  // portal path, then claims the portal's well-known name so the watcher can reach it by name.
  FakePortal(const std::string& address, guint32 value, bool oldVersion) : _value(value), _oldVersion(oldVersion) {
    GErrorPtr error;
    _connection = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out()));
    // Without a connection the fake registers nothing and stays inert.
    if (!_connection) return;
    _info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Static because registration keeps the pointer to it; only method calls are handled, with no
    // property getters or setters.
    static const GDBusInterfaceVTable vtable = {&FakePortal::onCall, nullptr, nullptr, {}};
    _registration = g_dbus_connection_register_object(_connection.get(), "/org/freedesktop/portal/desktop",
                                                      _info->interfaces[0], &vtable, this, nullptr, nullptr);
    // RequestName with flags 0; the reply is only released, not checked.
    GVariant* reply = g_dbus_connection_call_sync(
        _connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (reply) g_variant_unref(reply);
  }
  ~FakePortal() {
    if (_registration) g_dbus_connection_unregister_object(_connection.get(), _registration);
    if (_info) g_dbus_node_info_unref(_info);
  }

  // Broadcasts SettingChanged with no destination, the value wrapped in a variant as the
  // interface's signature requires.
  void change(const char* ns, const char* key, guint32 value) {
    g_dbus_connection_emit_signal(_connection.get(), nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", ns, key, g_variant_new_uint32(value)), nullptr);
  }
  const std::vector<std::string>& calls() const { return _calls; }

 private:
  // Records each method name before answering, so calls() shows the order the watcher tried them
  // in, including rejected calls.
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    self->_calls.push_back(method);
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &ns, &key);
    // The old portal rejects ReadOne as an unknown method, which is what pushes the watcher on to
    // Read.
    if (std::string(method) == "ReadOne" && self->_oldVersion) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no ReadOne");
      return;
    }
    // Any namespace or key other than appearance/color-scheme gets a NotFound error.
    if (std::string(ns) != "org.freedesktop.appearance" || std::string(key) != "color-scheme") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "unknown");
      return;
    }
    GVariant* value = g_variant_new_uint32(self->_value);
    // The old portal wraps the value twice: the reply is a variant holding a variant holding the
    // uint32.
    if (self->_oldVersion) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }

  // The colour-scheme value answered to every read.
  guint32 _value;
  // Selects the old portal's behaviour: no ReadOne and a doubly wrapped Read answer.
  bool _oldVersion;
  GObjectPtr<GDBusConnection> _connection;
  GDBusNodeInfo* _info = nullptr;
  guint _registration = 0;
  // Method names in the order they were received.
  std::vector<std::string> _calls;
};

class ThemePortalTest : public ::testing::Test {
 protected:
  // An empty address means dbus-daemon could not be started, so the test is skipped instead of
  // failing.
  void SetUp() override {
    if (_bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
  }
  // Each test gets its own daemon, started before the test body and stopped when the fixture is
  // destroyed.
  PrivateBus _bus;
};

TEST_F(ThemePortalTest, ReadsThePreferenceAndFollowsChanges) {
  // Serves 1, which the watcher reports as preferDark.
  FakePortal portal(_bus.address(), 1, false);
  std::vector<ColorSchemePreference> seen;
  ThemePortalWatcher watcher([&](ColorSchemePreference p) { seen.push_back(p); }, _bus.address());
  // The first value arrives asynchronously, so the main loop is run until the watcher has one.
  ASSERT_TRUE(runUntil([&] { return watcher.preference().has_value(); }));
  EXPECT_EQ(watcher.preference(), ColorSchemePreference::preferDark);

  // A change to another key in the same namespace must leave the preference alone and call no
  // callback.
  portal.change("org.freedesktop.appearance", "accent-color", 2);  // another key: ignored
  portal.change("org.freedesktop.appearance", "color-scheme", 2);
  ASSERT_TRUE(runUntil([&] { return watcher.preference() == ColorSchemePreference::preferLight; }));
  portal.change("org.freedesktop.appearance", "color-scheme", 0);
  ASSERT_TRUE(runUntil([&] { return watcher.preference() == ColorSchemePreference::noPreference; }));
  // The callback fires once for the initial read and once for each real change, not for the
  // accent-color signal.
  EXPECT_EQ(seen, (std::vector{ColorSchemePreference::preferDark, ColorSchemePreference::preferLight,
                               ColorSchemePreference::noPreference}));
  // A current portal answers ReadOne, so Read is never tried.
  EXPECT_EQ(portal.calls(), std::vector<std::string>{"ReadOne"});
}

TEST_F(ThemePortalTest, FallsBackToReadOnOlderPortals) {
  FakePortal portal(_bus.address(), 2, true);
  // An empty callback is accepted; only the stored preference is checked here.
  ThemePortalWatcher watcher({}, _bus.address());
  ASSERT_TRUE(runUntil([&] { return watcher.preference().has_value(); }));
  EXPECT_EQ(watcher.preference(), ColorSchemePreference::preferLight);
  // The order shows ReadOne tried first and Read used only after it failed.
  EXPECT_EQ(portal.calls(), (std::vector<std::string>{"ReadOne", "Read"}));
}

TEST_F(ThemePortalTest, StaysSilentWithoutAPortalOrABus) {
  int calls = 0;
  {
    // A bus without any portal: the call fails and nothing is reported.
    ThemePortalWatcher watcher([&](ColorSchemePreference) { ++calls; }, _bus.address());
    // Runs the main loop for a fixed time so a late reply or callback would show.
    testing::runFor(300ms);
    EXPECT_FALSE(watcher.preference().has_value());
  }
  // No bus at all: construction returns at once and nothing is reported.
  ThemePortalWatcher noBus([&](ColorSchemePreference) { ++calls; }, "unix:path=/nonexistent/vdl-test-bus");
  testing::runFor(100ms);
  EXPECT_FALSE(noBus.preference().has_value());
  EXPECT_EQ(calls, 0);
}

TEST_F(ThemePortalTest, DestroyingTheWatcherMidCallIsSafe) {
  FakePortal portal(_bus.address(), 1, false);
  int calls = 0;
  { ThemePortalWatcher watcher([&](ColorSchemePreference) { ++calls; }, _bus.address()); }
  testing::runFor(300ms);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vdl::tk
