/*
 * Maps each service action to its wire name and item record type through kNames, indexed by the
 * enumerator value, and maps a wire name back by scanning every action. The table's size follows
 * kMobileActions, so a new enumerator needs a row in the matching position.
 */
#include "model/common/mobile_action.h"

#include <stdexcept>

namespace vdl {

namespace {

struct ActionNames {
  std::string_view wireName;
  std::string_view itemRecordType;  // empty: none
};

// Indexed by the enumeration's declaration order.
constexpr std::array<ActionNames, kMobileActions.size()> kNames{{
    {"Vdl.Session.Validate", ""},
    {"Vdl.Context.ListCompanies", "COMPANY"},
    {"Vdl.Catalog.ListStates", "STATE"},
    {"Vdl.Catalog.ListLerCodes", "LER"},
    {"Vdl.Catalog.ListOperations", "OPERATION"},
    {"Vdl.Catalog.ListGroupsAndFlows", "CATALOG"},
    {"Vdl.Context.ListAuthorized", "CONTEXT"},
    {"Vdl.Guide.List", "GUIDE"},
    {"Vdl.Guide.Get", "GUIDE"},
}};

}  // namespace

// at() throws std::out_of_range for an index past the table instead of reading beyond it.
std::string_view wireName(MobileAction action) { return kNames.at(static_cast<std::size_t>(action)).wireName; }

// listGuides and getGuide both expect GUIDE item rows.
std::optional<std::string_view> itemRecordType(MobileAction action) {
  const auto type = kNames.at(static_cast<std::size_t>(action)).itemRecordType;
  if (type.empty()) return std::nullopt;
  return type;
}

// An unknown name throws rather than returning none, unlike the profile and catalog-type lookups.
MobileAction mobileActionFromName(std::string_view name) {
  for (const MobileAction action : kMobileActions) {
    if (wireName(action) == name) return action;
  }
  throw std::invalid_argument(kUnsupportedMobileActionMessage);
}

}  // namespace vdl
