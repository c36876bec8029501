#pragma once
// The service actions a `Mob` job can name, with their wire names and the
// record type of the item rows their answers carry.

#include <optional>
#include <string_view>

namespace vdl::sandbox {

enum class MobAction {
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

inline constexpr MobAction kAllMobActions[] = {
    MobAction::validateSession, MobAction::listCompanies,      MobAction::listStates,
    MobAction::listLerCodes,    MobAction::listOperations,     MobAction::listGroupsAndFlows,
    MobAction::listAuthorized,  MobAction::listGuides,         MobAction::getGuide,
};

std::string_view wireName(MobAction action);
std::optional<MobAction> mobActionFromName(std::string_view name);
// "COMPANY", "STATE", ...; empty for validateSession, which has no items.
std::string_view itemRecordType(MobAction action);
// Actions whose answers carry Page, PageSize and TotalRecords.
bool isPaged(MobAction action);

}  // namespace vdl::sandbox
