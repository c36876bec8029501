/*
 * Holds the signed-in state, moving it forward through select, publishAuthorizedContexts and then
 * selectOperationalContext. Each step checks identity against the state set by the step before.
 * Any failed check drops back through clearAuthorization, which notifies listeners once.
 */
#include "model/session/memory_session_store.h"

#include <algorithm>
#include <stdexcept>

#include "model/text/text_rules.h"

namespace vdl {

void MemorySessionStore::select(AccessContextPtr access) {
  if (!access) throw std::invalid_argument("select needs a company access");
  // The identifier was validated when the access was built, so this cannot fail.
  _session.emplace(access->sessionId());
  _selectedCompany = std::move(access);
  clearAuthorization();
}

void MemorySessionStore::publishCompanies(std::vector<AccessContextPtr> companies) {
  _companies = std::move(companies);
}

void MemorySessionStore::publishAuthorizedContexts(std::vector<AuthorizedContextPtr> contexts,
                                                   const AccessContextPtr& access) {
  clearAuthorization();
  // Listeners are notified inside clearAuthorization, before these contexts are stored, and not
  // again. A stale or null access leaves the authorization empty.
  if (access && access == _selectedCompany && hasCompanySession()) {
    _authorizedCompany = access;
    _authorizedContexts = std::move(contexts);
  }
}

bool MemorySessionStore::canSelect(const AuthorizedContextPtr& context) const {
  if (!context || !hasCompanySession() || _selectedCompany != _authorizedCompany) return false;
  if (std::find(_authorizedContexts.begin(), _authorizedContexts.end(), context) ==
      _authorizedContexts.end())
    return false;
  // All checks must hold: sequence at least 1, and a profile description that is not blank and is
  // at most 100 UTF-16 units. A context identifier of 36 hyphenated hexadecimal characters that
  // are not all zero also passes.
  return context->isSupportedOperational() && context->sequence() >= 1 &&
         !text::isBlank(context->profileDescription()) &&
         text::utf16Length(context->profileDescription()) <= 100 &&
         text::isNonZeroUuid(context->contextId());
}

bool MemorySessionStore::selectOperationalContext(const AuthorizedContextPtr& context) {
  if (!canSelect(context)) {
    clearAuthorization();
    return false;
  }
  _selectedOperationalContext = context;
  // With the list emptied, any later call fails the membership test in canSelect and clears the
  // chosen context too.
  _authorizedContexts.clear();
  notifyListeners();
  return true;
}

void MemorySessionStore::clear() {
  _companies.clear();
  _session.reset();
  _selectedCompany.reset();
  clearAuthorization();
}

void MemorySessionStore::clearAuthorization() {
  _selectedOperationalContext.reset();
  _authorizedCompany.reset();
  _authorizedContexts.clear();
  notifyListeners();
}

AuthorizedContextPtr MemorySessionStore::activeTransporterManager() const {
  if (_selectedOperationalContext && _selectedOperationalContext->isTransporterManager())
    return _selectedOperationalContext;
  return nullptr;
}

}  // namespace vdl
