#pragma once
// The three catalogs that share one controller and one screen, with what each
// fixes: its title, its service action and the texts of its screen. The texts
// are Portuguese source texts, translated when shown.

#include <array>
#include <string_view>

#include "model/common/mobile_action.h"

namespace vdl {

enum class ManualCatalog { operations, groupsAndFlows, ler };

inline constexpr std::array<ManualCatalog, 3> kManualCatalogs{ManualCatalog::operations,
                                                              ManualCatalog::groupsAndFlows, ManualCatalog::ler};

std::string_view valueName(ManualCatalog catalog);  // "operations", "groupsAndFlows", "ler"
std::string_view title(ManualCatalog catalog);      // "Operações", ...
MobileAction action(ManualCatalog catalog);
std::string_view headerText(ManualCatalog catalog);
// The main button's label before any result ("Carregar operações", ...).
std::string_view initialButtonLabel(ManualCatalog catalog);

}  // namespace vdl
