#pragma once
// What the probe says when the service refuses an action with a business
// result code: the message the screen of that action shows for that code, and
// the stage its trace records the refusal at (the guide and catalog screens
// judge the dataset; the session check and the context list stop at the
// session's validation).

#include <string_view>

#include "model/common/mobile_action.h"
#include "model/session/auth_diagnostic_values.h"

namespace vdl::check {

struct ProbeRefusal {
  std::string_view message;  // Portuguese source text
  AuthDiagnosticStage stage;
};

ProbeRefusal refusalOf(MobileAction action, std::string_view resultCode);

}  // namespace vdl::check
