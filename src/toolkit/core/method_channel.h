#pragma once
// Named method channels between the application and platform services. A
// channel's handler answers method calls asynchronously; calling a channel that
// has no handler fails with MissingPluginException.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

#include "toolkit/core/task.h"

namespace vdl::tk {

using MethodValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// No handler is registered for the channel, or the handler does not know the method.
class MissingPluginException : public std::runtime_error {
 public:
  MissingPluginException(const std::string& channel, const std::string& method)
      : std::runtime_error("no implementation for method " + method + " on channel " + channel) {}
};

// A handler that ran but could not answer.
class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, const std::string& message)
      : std::runtime_error(message), _code(std::move(code)) {}
  const std::string& code() const { return _code; }

 private:
  std::string _code;
};

class MethodChannelRegistry {
 public:
  using Handler = std::function<Task<MethodValue>(std::string method, MethodValue arguments)>;

  // The registry of this desktop build; the application installs its handlers.
  static MethodChannelRegistry& platform();

  void setHandler(const std::string& channel, Handler handler);

  Task<MethodValue> invoke(std::string channel, std::string method, MethodValue arguments = {}) const;

 private:
  std::map<std::string, Handler> _handlers;
};

}  // namespace vdl::tk
