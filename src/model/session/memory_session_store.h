#pragma once
// The in-memory state of the signed-in user: the company accesses of the last
// sign-in, the selected company and its session, the authorized contexts
// loaded for it and the operational context chosen among them. Nothing is
// written to disk. Accesses and contexts are compared by identity (the very
// objects handed in), never by content.
//
// Usage:
//   store.publishCompanies(result.contexts());   // no notification
//   store.select(result.contexts().front());     // notifies once
//   store.publishAuthorizedContexts(dataset.authorizedContexts(), access);
//   if (store.selectOperationalContext(context)) ...

#include <optional>
#include <vector>

#include "model/session/access_context.h"
#include "model/authorization/authorized_context.h"
#include "model/session/auth_session.h"
#include "toolkit/core/listenable.h"

namespace vdl {

class MemorySessionStore : public tk::ChangeNotifier {
 public:
  const std::vector<AccessContextPtr>& companies() const noexcept { return _companies; }
  const AuthorizedContextPtr& selectedOperationalContext() const noexcept {
    return _selectedOperationalContext;
  }
  const AccessContextPtr& authorizedCompany() const noexcept { return _authorizedCompany; }
  const std::vector<AuthorizedContextPtr>& authorizedContexts() const noexcept {
    return _authorizedContexts;
  }
  const std::optional<AuthSession>& session() const noexcept { return _session; }
  const AccessContextPtr& selectedCompany() const noexcept { return _selectedCompany; }

  // Signed in while a company and its session are selected.
  bool isSignedIn() const noexcept { return _selectedCompany && _session; }
  // A company is selected and the session is the one issued for it: the
  // condition every request made on the company's behalf checks first.
  bool hasCompanySession() const noexcept {
    return _selectedCompany && _session && _session->id() == _selectedCompany->sessionId();
  }

  // Selects the access and its session, then clearAuthorization (one notification).
  void select(AccessContextPtr access);
  // Replaces the companies of the last sign-in. Does not notify.
  void publishCompanies(std::vector<AccessContextPtr> companies);
  // clearAuthorization, then keeps the contexts only when `access` is the
  // selected company and the session belongs to it.
  void publishAuthorizedContexts(std::vector<AuthorizedContextPtr> contexts,
                                 const AccessContextPtr& access);
  // Chooses one of the listed contexts; on any doubt clears the authorization
  // and returns false.
  bool selectOperationalContext(const AuthorizedContextPtr& context);
  // Forgets everything (one notification).
  void clear();
  // Forgets the authorized contexts and the chosen one (one notification).
  void clearAuthorization();

  // The chosen context when it is a transporter manager, else null.
  AuthorizedContextPtr activeTransporterManager() const;

 private:
  bool canSelect(const AuthorizedContextPtr& context) const;

  std::vector<AccessContextPtr> _companies;
  AuthorizedContextPtr _selectedOperationalContext;
  AccessContextPtr _authorizedCompany;
  std::vector<AuthorizedContextPtr> _authorizedContexts;
  std::optional<AuthSession> _session;
  AccessContextPtr _selectedCompany;
};

}  // namespace vdl
