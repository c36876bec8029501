#include "model/session/operational_context_check.h"

#include "model/text/text_rules.h"
#include "model/session/memory_session_store.h"

namespace vdl {

bool hasSelectedOperationalContext(const MemorySessionStore& store) {
  const AuthorizedContextPtr& context = store.selectedOperationalContext();
  if (!store.hasCompanySession()) return false;
  if (!context || !context->isSupportedOperational()) return false;
  // A plain scan: the identifier comes from the service and may be of any length.
  return text::isNonZeroUuid(context->contextId());
}

}  // namespace vdl
