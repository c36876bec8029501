#pragma once
// The faults the sandbox can inject into its answers, with the names used by
// the control request and the demonstration data.

#include <optional>
#include <string_view>

namespace vdl::sandbox {

enum class FaultKind {
  delay,                // answer normally after `seconds`
  hold,                 // answer normally once a control request releases it
  redirect,             // HTTP 302 to another path
  http500,              // HTTP 500 with a plain-text body (no SOAP fault)
  http500Fault,         // HTTP 500 with a SOAP fault
  soapFault,            // HTTP 200 with a SOAP fault
  oversized,            // body above 2 MiB with its Content-Length declared
  oversizedUndeclared,  // the same body sent chunked, without a declared length
  malformedUtf8,        // one character re-encoded as Latin-1
  doctype,              // a document type declaration before the envelope
  wrongPagination,      // paged datasets report a page size other than the one asked
  duplicateSequence,    // two items share one Sequence
  wrongItemCount,       // the RESULT ItemCount differs from the item rows
  truncated,            // the connection closes halfway through the body
};

inline constexpr FaultKind kAllFaultKinds[] = {
    FaultKind::delay,          FaultKind::hold,              FaultKind::redirect,          FaultKind::http500,
    FaultKind::http500Fault,   FaultKind::soapFault,         FaultKind::oversized,
    FaultKind::oversizedUndeclared, FaultKind::malformedUtf8, FaultKind::doctype,
    FaultKind::wrongPagination, FaultKind::duplicateSequence, FaultKind::wrongItemCount,
    FaultKind::truncated,
};

std::string_view wireName(FaultKind kind);
std::optional<FaultKind> faultKindFromName(std::string_view name);

// Faults that change the dataset itself rather than the HTTP exchange; they only
// make sense on `Mob` answers.
bool changesDataset(FaultKind kind);

struct FaultSetting {
  FaultKind kind = FaultKind::delay;
  int seconds = 0;  // only for `delay`
};

}  // namespace vdl::sandbox
