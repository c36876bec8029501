#pragma once
// Namespaces of the service's SOAP 1.1 operations. The sandbox keeps its own
// copy instead of sharing the client's: as an independent peer it shows when
// the two disagree.

#include <string_view>

namespace vdl::sandbox {

inline constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kServiceNamespace = "https://verdalo.app/service/";

enum class Operation { access, mob };

inline std::string_view operationName(Operation operation) {
  return operation == Operation::access ? "Access" : "Mob";
}

}  // namespace vdl::sandbox
