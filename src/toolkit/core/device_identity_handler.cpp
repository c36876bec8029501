/*
 * Serves a per-application device identifier over a method channel. deriveDeviceIdentifier tries
 * the machine-id files in order, applicationSpecificId computes the HMAC with the application's
 * key over the trimmed id, and the registered handler runs that derivation again on each call.
 */
#include "toolkit/core/device_identity_handler.h"

#include <glib.h>

#include <cctype>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/method_channel.h"

namespace vdl::tk {

namespace {

// Whitespace is stripped at both ends, so a trailing newline in the file does not change the HMAC.
std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string applicationSpecificId(const std::string& machineId, const std::string& key) {
  const std::string id = trimmed(machineId);
  // The application key is the HMAC key and the trimmed id is the message; GLib returns a newly
  // allocated hex string, which GCharPtr frees.
  GCharPtr hex(g_compute_hmac_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()), key.size(),
                                       reinterpret_cast<const guchar*>(id.data()), id.size()));
  return hex.str();
}

std::optional<std::string> deriveDeviceIdentifier(const std::string& key,
                                                  const std::vector<std::string>& machineIdFiles) {
  for (const std::string& path : machineIdFiles) {
    GCharPtr contents;
    gsize length = 0;
    // A missing or unreadable file is skipped and the next candidate is tried.
    if (!g_file_get_contents(path.c_str(), contents.out(), &length, nullptr)) continue;
    const std::string id = trimmed(std::string(contents.get(), length));
    // A file holding only whitespace counts as having no id, so the search moves on to the next
    // file.
    if (!id.empty()) return applicationSpecificId(id, key);
  }
  return std::nullopt;
}

void registerDeviceIdentityHandler(MethodChannelRegistry& registry, DeviceIdentityChannel identity,
                                   std::vector<std::string> machineIdFiles) {
  // Copied out first: the lambda below moves identity, and the two arguments of setHandler may be
  // evaluated in either order.
  const std::string channel = identity.channel;
  registry.setHandler(channel, [identity = std::move(identity), files = std::move(machineIdFiles)](
                                   std::string method, MethodValue) -> Task<MethodValue> {
    if (method != identity.method) throw MissingPluginException(identity.channel, method);
    // The files are read again on every call; nothing is cached.
    const auto identifier = deriveDeviceIdentifier(identity.key, files);
    // A PlatformException with code "unavailable" is raised when no file holds an id.
    if (!identifier) throw PlatformException("unavailable", "no machine id on this system");
    co_return MethodValue(*identifier);
  });
}

}  // namespace vdl::tk
