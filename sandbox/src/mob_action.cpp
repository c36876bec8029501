/*
 * Maps each MobAction to its wire name and item record type, and back from a wire name by scanning
 * kAllMobActions.
 */
#include "mob_action.h"

namespace vdl::sandbox {

std::string_view wireName(MobAction action) {
  switch (action) {
    case MobAction::validateSession: return "Vdl.Session.Validate";
    case MobAction::listCompanies: return "Vdl.Context.ListCompanies";
    case MobAction::listStates: return "Vdl.Catalog.ListStates";
    case MobAction::listLerCodes: return "Vdl.Catalog.ListLerCodes";
    case MobAction::listOperations: return "Vdl.Catalog.ListOperations";
    case MobAction::listGroupsAndFlows: return "Vdl.Catalog.ListGroupsAndFlows";
    case MobAction::listAuthorized: return "Vdl.Context.ListAuthorized";
    case MobAction::listGuides: return "Vdl.Guide.List";
    case MobAction::getGuide: return "Vdl.Guide.Get";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// Exact, case-sensitive match against each wire name; an unknown name, including an empty one,
// gives nullopt.
std::optional<MobAction> mobActionFromName(std::string_view name) {
  for (MobAction action : kAllMobActions) {
    if (wireName(action) == name) return action;
  }
  return std::nullopt;
}

std::string_view itemRecordType(MobAction action) {
  switch (action) {
    case MobAction::validateSession: return "";
    case MobAction::listCompanies: return "COMPANY";
    case MobAction::listStates: return "STATE";
    case MobAction::listLerCodes: return "LER";
    case MobAction::listOperations: return "OPERATION";
    case MobAction::listGroupsAndFlows: return "CATALOG";
    case MobAction::listAuthorized: return "CONTEXT";
    // Listing guides and getting one guide share the GUIDE record type.
    case MobAction::listGuides:
    case MobAction::getGuide: return "GUIDE";
  }
  return "";
}

// Only the LER and guide listings are paged; businessFailure gives their refusals the same paging
// fields.
bool isPaged(MobAction action) { return action == MobAction::listLerCodes || action == MobAction::listGuides; }

}  // namespace vdl::sandbox
