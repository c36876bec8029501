/*
 * Maps each fault kind to and from the name used by the control request and the demonstration
 * data. It also tells which kinds alter the dataset instead of the HTTP exchange.
 */
#include "fault_kind.h"

namespace vdl::sandbox {

std::string_view wireName(FaultKind kind) {
  switch (kind) {
    case FaultKind::delay: return "delay";
    case FaultKind::hold: return "hold";
    case FaultKind::redirect: return "redirect";
    case FaultKind::http500: return "http500";
    case FaultKind::http500Fault: return "http500Fault";
    case FaultKind::soapFault: return "soapFault";
    case FaultKind::oversized: return "oversized";
    case FaultKind::oversizedUndeclared: return "oversizedUndeclared";
    case FaultKind::malformedUtf8: return "malformedUtf8";
    case FaultKind::doctype: return "doctype";
    case FaultKind::wrongPagination: return "wrongPagination";
    case FaultKind::duplicateSequence: return "duplicateSequence";
    case FaultKind::wrongItemCount: return "wrongItemCount";
    case FaultKind::truncated: return "truncated";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

std::optional<FaultKind> faultKindFromName(std::string_view name) {
  // A linear search over kAllFaultKinds, so a kind left out of that array could never be parsed.
  // Names match case-sensitively, and an unknown name gives no value.
  for (FaultKind kind : kAllFaultKinds) {
    if (wireName(kind) == name) return kind;
  }
  return std::nullopt;
}

// Only these three are rewritten by breakDataset and filtered by faultApplies. Every other kind is
// accepted for any answer.
bool changesDataset(FaultKind kind) {
  return kind == FaultKind::wrongPagination || kind == FaultKind::duplicateSequence ||
         kind == FaultKind::wrongItemCount;
}

}  // namespace vdl::sandbox
