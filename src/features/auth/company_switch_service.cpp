/*
 * Switches the selected company after validating the target, blocking overlapping switches with
 * the `_inProgress` flag. The store may change while validation is awaited. So after each await
 * the selection and listing are checked again, and any change gives cancelled.
 */
#include "features/auth/company_switch_service.h"

#include <algorithm>

namespace vdl {

namespace {

const char* messageOf(CompanySwitchErrorKind kind) {
  switch (kind) {
    case CompanySwitchErrorKind::inProgress:
      return "Troca de empresa em curso.";
    case CompanySwitchErrorKind::notAuthorized:
      return "Empresa não autorizada.";
  }
  return "";
}

bool listed(const MemorySessionStore& sessions, const AccessContextPtr& access) {
  const auto& companies = sessions.companies();
  return std::find(companies.begin(), companies.end(), access) != companies.end();
}

// A thrown validator error becomes false, so a failing validation is handled like a refusal.
tk::Task<bool> validated(const CompanySwitchService::Validator& validate, AccessContextPtr access) {
  try {
    co_return co_await validate(std::move(access));
  } catch (...) {
    co_return false;
  }
}

// Clears the running flag however the switch ends.
struct InProgressGuard {
  bool& flag;
  explicit InProgressGuard(bool& f) : flag(f) { flag = true; }
  ~InProgressGuard() { flag = false; }
  InProgressGuard(const InProgressGuard&) = delete;
  InProgressGuard& operator=(const InProgressGuard&) = delete;
};

}  // namespace

CompanySwitchError::CompanySwitchError(CompanySwitchErrorKind kind) : std::logic_error(messageOf(kind)), _kind(kind) {}

tk::Task<CompanySwitchOutcome> CompanySwitchService::switchTo(MemorySessionStore& sessions, AccessContextPtr target,
                                                              Validator validate) {
  if (_inProgress) throw CompanySwitchError(CompanySwitchErrorKind::inProgress);
  const AccessContextPtr current = sessions.selectedCompany();
  if (!current || !target || !listed(sessions, target)) throw CompanySwitchError(CompanySwitchErrorKind::notAuthorized);
  // Switching to the current company returns switched with no validation and without setting the
  // flag.
  if (target == current) co_return CompanySwitchOutcome::switched;

  // Set only after the synchronous checks, so the inProgress error is raised only while a switch
  // awaits validation.
  const InProgressGuard guard(_inProgress);
  const bool targetValid = co_await validated(validate, target);
  if (sessions.selectedCompany() != current || !listed(sessions, target)) co_return CompanySwitchOutcome::cancelled;
  if (targetValid) {
    sessions.select(target);
    co_return CompanySwitchOutcome::switched;
  }
  // The target was refused, so the current company is revalidated: refused too clears the store
  // and gives signedOut, otherwise restored with the selection unchanged.
  const bool currentValid = co_await validated(validate, current);
  if (sessions.selectedCompany() != current) co_return CompanySwitchOutcome::cancelled;
  if (!currentValid) {
    sessions.clear();
    co_return CompanySwitchOutcome::signedOut;
  }
  co_return CompanySwitchOutcome::restored;
}

}  // namespace vdl
