#pragma once
// What a screen's latest request came to: its status and, once it failed, the
// failure kind plus the refusal the screen answers in its own way.

#include <optional>
#include <string_view>

namespace vdl {

enum class LoadStatus { initial, loading, success, failure };

// Refusals a screen treats apart from the failure kind (sign in again, choose
// the profile again, ...).
enum class Refusal {
  session,        // the service no longer accepts the session
  context,        // the operational context is missing or not authorized
  guideNotFound,  // the guide is not available for this context
  unavailable,    // no client can be made in this configuration
};

// The refusal a business result code names, if any (defined with RequestCore).
std::optional<Refusal> refusalOf(std::string_view resultCode);

}  // namespace vdl
