#pragma once
// Reads one SOAP request of the `Access` or `Mob` operation. Anything that is
// not exactly such a request is refused with a RequestError, which the server
// answers with a SOAP client fault.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "mob_action.h"
#include "soap_names.h"

namespace vdl::sandbox {

class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AccessRequest {
  std::string username;
  std::string password;
  std::string cellularId;
};

// The job of one `Mob` request, its values checked as the service checks them.
struct MobJob {
  MobAction action = MobAction::validateSession;
  std::string comId;
  std::optional<std::string> search;
  std::optional<std::string> contextId;
  std::optional<std::string> stateCode;
  std::optional<std::string> dateFrom;
  std::optional<std::string> dateTo;
  std::optional<std::int64_t> page;
  std::optional<std::int64_t> pageSize;
  std::optional<std::int64_t> guideId;
};

struct MobRequest {
  std::string session;
  MobJob job;
};

struct SoapRequest {
  Operation operation = Operation::access;
  std::variant<AccessRequest, MobRequest> content;
};

// Largest request body accepted, in bytes.
inline constexpr std::size_t kRequestLimit = 256 * 1024;

SoapRequest parseSoapRequest(std::string_view body);

}  // namespace vdl::sandbox
