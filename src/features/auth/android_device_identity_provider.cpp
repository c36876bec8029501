#include "features/auth/android_device_identity_provider.h"

#include <exception>
#include <optional>
#include <variant>

#include "core/text/text_rules.h"
#include "features/auth/access_protocol_exception.h"
#include "toolkit/core/device_identity_handler.h"
#include "toolkit/core/method_channel.h"

namespace vdl {

AndroidDeviceIdentityProvider::AndroidDeviceIdentityProvider()
    : AndroidDeviceIdentityProvider(tk::MethodChannelRegistry::platform()) {}

AndroidDeviceIdentityProvider::AndroidDeviceIdentityProvider(const tk::MethodChannelRegistry& registry)
    : _registry(registry) {}

tk::Task<std::string> AndroidDeviceIdentityProvider::getCellularId() {
  std::optional<tk::MethodValue> answer;
  try {
    answer = co_await _registry.invoke(tk::kDeviceIdentityChannel, tk::kDeviceIdentityMethod);
  } catch (const std::exception&) {
    // No handler on this platform, or the handler could not answer: either way
    // there is no identifier; the cause is not shown to the user.
  }
  const auto* text = answer ? std::get_if<std::string>(&*answer) : nullptr;
  if (text == nullptr || text::isBlank(*text)) throw AccessProtocolException(AuthFailureKind::deviceIdentity);
  co_return *text;
}

}  // namespace vdl
