/*
 * Follows the desktop colour-scheme setting over D-Bus without blocking. The constructor finds a
 * bus address without auto-launching a bus, then opens a connection asynchronously. Once
 * connected, it subscribes to SettingChanged for the appearance namespace and issues ReadOne,
 * falling back to Read when the portal lacks that method. Replies and signals are decoded by
 * preferenceFrom and passed to State::update, which calls onChange only when the value actually
 * changes. Every asynchronous callback reaches the shared State through a heap-allocated weak_ptr,
 * so a watcher destroyed mid-call is left alone.
 */
#include "toolkit/core/theme_portal.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "toolkit/core/gobject_ptr.h"

namespace vdl::tk {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
// A call that gets no answer within five seconds ends in an error, which onAnswer only logs.
constexpr int kCallTimeoutMs = 5000;

// The session bus, found without auto-launching one (which under X11 would
// spawn a bus daemon as a side effect).
std::optional<std::string> sessionBusAddress() {
  // An empty variable counts as unset and falls through to the runtime-directory socket.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return std::string(address);
  const char* runtime = g_get_user_runtime_dir();
  if (!runtime) return std::nullopt;
  GCharPtr path(g_build_filename(runtime, "bus", nullptr));
  GStatBuf info;
  // Only an existing socket counts; a missing path or a regular file means no bus.
  if (g_stat(path.get(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  // Escaping keeps characters that are special in D-Bus addresses, such as ',' or ';', from
  // breaking the address.
  GCharPtr escaped(g_dbus_address_escape_value(path.get()));
  return "unix:path=" + escaped.str();
}

// Unwraps nested variants (older portals answer Read with a variant in a variant).
std::optional<ColorSchemePreference> preferenceFrom(GVariant* value) {
  // Takes its own reference so every unwrapping level can be released the same way, leaving the
  // caller's reference intact.
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  std::optional<ColorSchemePreference> result;
  // Anything other than a uint32 gives an empty optional, which callers ignore; a value such as 3
  // maps to noPreference.
  if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) {
    const guint32 raw = g_variant_get_uint32(current);
    // Unknown future values mean "no preference".
    result = raw == 1 ? ColorSchemePreference::preferDark
                      : raw == 2 ? ColorSchemePreference::preferLight : ColorSchemePreference::noPreference;
  }
  g_variant_unref(current);
  return result;
}

}  // namespace

// Owned by the watcher through a shared_ptr; the cancellable and subscription live here so the
// destructor can stop everything still pending.
struct ThemePortalWatcher::State : std::enable_shared_from_this<State> {
  Callback onChange;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<GDBusConnection> connection;
  guint subscription = 0;
  std::optional<ColorSchemePreference> preference;
  // Set by the first SettingChanged so that a slower ReadOne or Read answer cannot overwrite a
  // newer value.
  bool signalled = false;

  ~State() {
    // Cancelling makes pending connect and call callbacks finish with a cancellation error, which
    // they do not log.
    g_cancellable_cancel(cancellable.get());
    if (subscription != 0 && connection) g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
  }

  // Callbacks carry a weak reference so a watcher destroyed meanwhile is left alone.
  using Weak = std::weak_ptr<State>;
  // Each asynchronous call allocates exactly one Weak; claim frees it and returns null when State
  // is already gone.
  static std::shared_ptr<State> claim(gpointer data) {
    auto* weak = static_cast<Weak*>(data);
    auto state = weak->lock();
    delete weak;
    return state;
  }

  void update(ColorSchemePreference value) {
    // An unchanged value does not call onChange, so a signal that repeats the value just read is
    // silent.
    if (preference == value) return;
    preference = value;
    if (onChange) onChange(value);
  }

  void connect(const std::string& address) {
    // weak_from_this needs State to be owned by a shared_ptr already, which make_shared in the
    // constructor provides before connect runs.
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable.get(), &State::onConnected, new Weak(weak_from_this()));
  }

  static void onConnected(GObject*, GAsyncResult* result, gpointer data) {
    GErrorPtr error;
    // The result is finished before claiming, so it is consumed even when the watcher is gone.
    auto connection = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_finish(result, error.out()));
    auto self = claim(data);
    // On failure, no connection is kept and preference() stays empty for good.
    if (!self || !connection) {
      if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_debug("desktop portal unavailable: %s", error->message);
      }
      return;
    }
    self->connection = connection;
    // The subscription is made before the first read, so a change made while the read is pending
    // still arrives. Its Weak is freed by the destroy notify, not by claim.
    self->subscription = g_dbus_connection_signal_subscribe(
        connection.get(), kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
        G_DBUS_SIGNAL_FLAGS_NONE, &State::onSettingChanged, new Weak(self), [](gpointer weak) {
          delete static_cast<Weak*>(weak);
        });
    self->read("ReadOne");
  }

  // Both methods take (namespace, key) and answer (v); the callback records which method was used
  // so that only a failed ReadOne falls back.
  void read(const char* method) {
    g_dbus_connection_call(connection.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                           g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable.get(),
                           std::string_view(method) == "ReadOne" ? &State::onReadOne : &State::onRead,
                           new Weak(weak_from_this()));
  }

  static void onReadOne(GObject* source, GAsyncResult* result, gpointer data) { onAnswer(source, result, data, true); }
  static void onRead(GObject* source, GAsyncResult* result, gpointer data) { onAnswer(source, result, data, false); }

  static void onAnswer(GObject* source, GAsyncResult* result, gpointer data, bool readOne) {
    GErrorPtr error;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
    auto self = claim(data);
    if (!reply) {
      // Portals before version 2 only have Read.
      if (self && readOne && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
        self->read("Read");
      } else if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_debug("desktop portal colour scheme not read: %s", error->message);
      }
      return;
    }
    GVariant* value = nullptr;
    // With the "v" format, value is a new reference that must be released.
    g_variant_get(reply, "(v)", &value);
    const auto preference = preferenceFrom(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    // A change signalled meanwhile is newer than this answer.
    if (self && preference && !self->signalled) self->update(*preference);
  }

  static void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data) {
    // Only locks and does not free: one Weak serves every signal until the subscription drops it.
    auto self = static_cast<Weak*>(data)->lock();
    // The type check keeps g_variant_get from being handed an unexpected shape.
    if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
    // The subscription filters on the namespace only, so other keys in it are ignored here.
    if (std::string_view(ns) == kAppearance && std::string_view(key) == kColorScheme) {
      if (const auto preference = preferenceFrom(value)) {
        self->signalled = true;
        self->update(*preference);
      }
    }
    g_variant_unref(value);
  }
};

// An explicit busAddress takes precedence; with no address at all, nothing connects and
// preference() stays empty.
ThemePortalWatcher::ThemePortalWatcher(Callback onChange, std::optional<std::string> busAddress)
    : _state(std::make_shared<State>()) {
  _state->onChange = std::move(onChange);
  const auto address = busAddress ? busAddress : sessionBusAddress();
  if (address) _state->connect(*address);
}

ThemePortalWatcher::~ThemePortalWatcher() = default;

// Empty until the first answer or signal arrives.
std::optional<ColorSchemePreference> ThemePortalWatcher::preference() const { return _state->preference; }

}  // namespace vdl::tk
