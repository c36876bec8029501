#pragma once
// The control request (`POST /control`, JSON) that arms or clears a fault,
// expires the sessions or chooses the form of the answers while the sandbox
// runs. Examples:
//   {"fault": "http500", "scope": "next"}
//   {"fault": "delay", "seconds": 20, "scope": "all", "operation": "Mob", "action": "Vdl.Guide.List"}
//   {"fault": "hold", "operation": "Mob", "scope": "next"}, later {"release": true}
//   {"fault": "none"}
//   {"expireSessions": true}
//   {"payloadForm": "element"}

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fault_plan.h"
#include "soap_answers.h"

namespace vdl::sandbox {

class ControlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ControlCommand {
  std::optional<ArmedFault> fault;  // arm this fault
  bool clearFault = false;          // "fault": "none"
  bool release = false;             // sends every answer a `hold` fault keeps
  bool expireSessions = false;
  std::optional<PayloadMode> payloadMode;
};

ControlCommand parseControlCommand(std::string_view json);

// The state after a command, as the control request answers it.
// HELD: how many answers a `hold` fault keeps now.
std::string controlStateJson(const FaultPlan& plan, PayloadMode mode, std::size_t held);

}  // namespace vdl::sandbox
