/*
 * Gets the device identifier by invoking the identity channel through a method-channel registry.
 * The default registry is the platform's, with the toolkit's identity handler registered on first
 * use. No answer, a non-string answer or a blank string each become AccessProtocolException of
 * kind deviceIdentity.
 */
#include "features/auth/android_device_identity_provider.h"

#include <exception>
#include <optional>
#include <variant>

#include "build_config.h"
#include "model/text/text_rules.h"
#include "features/auth/access_protocol_exception.h"
#include "toolkit/core/method_channel.h"

namespace vdl {

namespace {

const tk::MethodChannelRegistry& platformWithDesktopIdentity() {
  // The lambda runs once, on first call, so the handler is registered once however many providers
  // are made.
  static tk::MethodChannelRegistry& registry = []() -> tk::MethodChannelRegistry& {
    tk::MethodChannelRegistry& platform = tk::MethodChannelRegistry::platform();
    tk::registerDeviceIdentityHandler(platform, deviceIdentityChannel());
    return platform;
  }();
  return registry;
}

}  // namespace

tk::DeviceIdentityChannel deviceIdentityChannel() {
  return {"com.tarnix.verdalo/device_identity", "getAndroidId", build::kDeviceIdentityKey};
}

AndroidDeviceIdentityProvider::AndroidDeviceIdentityProvider()
    : AndroidDeviceIdentityProvider(platformWithDesktopIdentity()) {}

AndroidDeviceIdentityProvider::AndroidDeviceIdentityProvider(const tk::MethodChannelRegistry& registry)
    : _registry(registry) {}

tk::Task<std::string> AndroidDeviceIdentityProvider::getCellularId() {
  std::optional<tk::MethodValue> answer;
  try {
    const tk::DeviceIdentityChannel identity = deviceIdentityChannel();
    answer = co_await _registry.invoke(identity.channel, identity.method);
  } catch (const std::exception&) {
    // No handler on this platform, or the handler could not answer: either way
    // there is no identifier; the cause is not shown to the user.
  }
  // get_if yields null for a missing answer or a non-string value, so both take the same throw as
  // blank text.
  const auto* text = answer ? std::get_if<std::string>(&*answer) : nullptr;
  if (text == nullptr || text::isBlank(*text)) throw AccessProtocolException(AuthFailureKind::deviceIdentity);
  co_return *text;
}

}  // namespace vdl
