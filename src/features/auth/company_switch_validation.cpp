/*
 * Sends one validateSession request for a single access through a temporary store that holds only
 * that access. It returns true only when the answer names the same company code. A missing access
 * or configuration gives false, and so does any exception.
 */
#include "features/auth/company_switch_validation.h"

#include <memory>

#include "core/soap/mob_client.h"
#include "model/session/memory_session_store.h"

namespace vdl {

tk::Task<bool> validateCompanyAccess(AccessContextPtr access, std::optional<AccessConfiguration> configuration,
                                     std::chrono::milliseconds timeout) {
  if (!access || !configuration) co_return false;
  // Private to this validation; it goes away (cleared) before the answer is given.
  auto store = std::make_unique<MemorySessionStore>();
  bool valid = false;
  try {
    store->select(access);
    MobClient client(*store, SoapMobTransport(std::move(*configuration), MobResponseParser(), timeout));
    const ParsedDataset dataset = co_await client.call(MobileAction::validateSession);
    const auto& validation = dataset.result().sessionValidation();
    // An answer with no session validation counts as a refusal.
    valid = validation && validation->companyCode() == access->company();
  } catch (...) {
    valid = false;
  }
  store->clear();
  store.reset();
  co_return valid;
}

}  // namespace vdl
