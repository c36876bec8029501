/*
 * Maps each authorized profile to its three fixed texts through one table indexed by the
 * enumeration value, and decides which contexts the application can work under. The three text
 * lookups index kProfiles directly, so the rows must stay in the enumeration's declaration order;
 * authorizedProfileFromCode is the reverse lookup by profile code.
 */
#include "model/authorization/authorized_context.h"

#include <array>

namespace vdl {
namespace {

struct ProfileTexts {
  AuthorizedProfile value;
  std::string_view profileCode;
  std::string_view roleCode;
  std::string_view name;
};

// Row i must describe the enumerator whose value is i: producer 0, transporter 1, recipient 2.
constexpr std::array<ProfileTexts, 3> kProfiles{{
    {AuthorizedProfile::producer, "PRODUCER", "P", "producer"},
    {AuthorizedProfile::transporter, "TRANSPORTER", "T", "transporter"},
    {AuthorizedProfile::recipient, "RECIPIENT", "D", "recipient"},
}};

}  // namespace

// Only the three declared enumerators are valid input, since the cast value is used directly as
// the table index.
std::string_view profileCode(AuthorizedProfile p) { return kProfiles[static_cast<std::size_t>(p)].profileCode; }
std::string_view roleCode(AuthorizedProfile p) { return kProfiles[static_cast<std::size_t>(p)].roleCode; }
std::string_view valueName(AuthorizedProfile p) { return kProfiles[static_cast<std::size_t>(p)].name; }

// Scans all three rows in order; a lowercase "producer" or a role code such as "P" yields none.
std::optional<AuthorizedProfile> authorizedProfileFromCode(std::string_view code) {
  for (const auto& p : kProfiles)
    if (p.profileCode == code) return p.value;
  return std::nullopt;
}

AuthorizedContext::AuthorizedContext(std::int64_t sequence, std::string contextId,
                                     AuthorizedProfile profile, std::string profileDescription,
                                     std::optional<std::string> functionCode)
    : _sequence(sequence),
      _contextId(std::move(contextId)),
      _profile(profile),
      _profileDescription(std::move(profileDescription)),
      _functionCode(std::move(functionCode)) {}

// Comparing the optional with a string is false when no function code is present, so a transporter
// without one is not a manager.
bool AuthorizedContext::isTransporterManager() const {
  return _profile == AuthorizedProfile::transporter && _functionCode == "MANAGER";
}

// A producer or recipient with any non-empty function code, "MANAGER" included, is not supported;
// an empty function code counts the same as none.
bool AuthorizedContext::isSupportedOperational() const {
  if (isTransporterManager()) return true;
  return (_profile == AuthorizedProfile::producer || _profile == AuthorizedProfile::recipient) &&
         (!_functionCode || _functionCode->empty());
}

}  // namespace vdl
