#pragma once
// The closed set of service actions a `Mob` request can name. The declaration
// order is part of the contract: the dataset parsers branch on it.

#include <array>
#include <optional>
#include <string_view>

namespace vdl {

enum class MobileAction {
  validateSession,
  listCompanies,
  listStates,
  listLerCodes,
  listOperations,
  listGroupsAndFlows,
  listAuthorized,
  listGuides,
  getGuide,
};

inline constexpr std::array<MobileAction, 9> kMobileActions{
    MobileAction::validateSession, MobileAction::listCompanies,  MobileAction::listStates,
    MobileAction::listLerCodes,    MobileAction::listOperations, MobileAction::listGroupsAndFlows,
    MobileAction::listAuthorized,  MobileAction::listGuides,     MobileAction::getGuide,
};

// Message of the invalid-argument error for an unknown action name.
inline constexpr const char* kUnsupportedMobileActionMessage = "Action móvel não suportada.";

// The exact text of the job's `Action` element ("Vdl.Guide.List").
std::string_view wireName(MobileAction action);

// The `RecordType` that the item rows of this action's answer carry; none for
// `validateSession`, which answers with a RESULT row only.
std::optional<std::string_view> itemRecordType(MobileAction action);

inline bool expectsItems(MobileAction action) { return itemRecordType(action).has_value(); }

// Position in the declaration order (0 to 8).
inline int index(MobileAction action) { return static_cast<int>(action); }

// The action whose wire name equals `name` exactly (case-sensitive, untrimmed).
// Throws std::invalid_argument with kUnsupportedMobileActionMessage otherwise.
MobileAction mobileActionFromName(std::string_view name);

}  // namespace vdl
