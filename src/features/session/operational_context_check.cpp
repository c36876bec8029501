/*
 * Decides whether a usable operational context is selected.
 */
#include "features/session/operational_context_check.h"

#include <regex>

#include "features/session/memory_session_store.h"

namespace vdl {

bool hasSelectedOperationalContext(const MemorySessionStore& store) {
  static const std::regex kUuid("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  const AccessContextPtr& company = store.selectedCompany();
  const AuthorizedContextPtr& context = store.selectedOperationalContext();
  // The selected company must belong to the current session; a missing company or session also
  // fails.
  if (!company || !store.session() || store.session()->id() != company->sessionId()) return false;
  if (!context || !context->isSupportedOperational()) return false;
  // The context id must match the 8-4-4-4-12 hexadecimal pattern, in either letter case, and must
  // not be all zeros.
  return std::regex_match(context->contextId(), kUuid) &&
         context->contextId() != "00000000-0000-0000-0000-000000000000";
}

}  // namespace vdl
