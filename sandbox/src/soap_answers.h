#pragma once
// The SOAP documents the sandbox answers with.

#include <string>
#include <string_view>

#include <optional>

#include "dataset.h"
#include "mob_action.h"
#include "soap_names.h"

namespace vdl::sandbox {

// How a result travels inside `AccessResult` / `MobResult`.
enum class PayloadForm {
  element,      // as child elements
  escapedText,  // as one escaped XML document
};

// Which form the answers use: one fixed form, or the two forms alternating by
// action so that a session with the application exercises both.
enum class PayloadMode { alternate, element, text };

std::string_view wireName(PayloadMode mode);
std::optional<PayloadMode> payloadModeFromName(std::string_view name);
PayloadForm payloadForm(PayloadMode mode, Operation operation, std::optional<MobAction> action);

// `payload` is the `Message` element of the sign-in answer, without namespace
// declarations: as element content it takes the service namespace.
std::string accessEnvelope(std::string_view payload, PayloadForm form);
std::string mobEnvelope(const Dataset& dataset, PayloadForm form);
// A SOAP 1.1 fault; `clientFault` selects soap:Client over soap:Server.
std::string faultEnvelope(bool clientFault, std::string_view message);

}  // namespace vdl::sandbox
