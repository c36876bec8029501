#include "toolkit/core/method_channel.h"

namespace vdl::tk {

MethodChannelRegistry& MethodChannelRegistry::platform() {
  // Never destroyed: handlers may still be asked while the program exits.
  static MethodChannelRegistry* registry = new MethodChannelRegistry();
  return *registry;
}

void MethodChannelRegistry::setHandler(const std::string& channel, Handler handler) {
  _handlers[channel] = std::move(handler);
}

Task<MethodValue> MethodChannelRegistry::invoke(std::string channel, std::string method,
                                                MethodValue arguments) const {
  const auto found = _handlers.find(channel);
  if (found == _handlers.end()) throw MissingPluginException(channel, method);
  // Copy the handler so that a handler replaced meanwhile does not vanish under us.
  const Handler handler = found->second;
  co_return co_await handler(std::move(method), std::move(arguments));
}

}  // namespace vdl::tk
