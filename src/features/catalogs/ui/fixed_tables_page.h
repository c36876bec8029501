#pragma once
// The screen "Tabelas fixas" (route "/catalogs"): one menu card per catalog,
// in a fixed order; a card pushes its catalog's route.
//
// Keys: "states_catalog", "ler_catalog", "operations_catalog", "groups_flows_catalog".

#include "toolkit/ui/page.h"

namespace vdl {

class FixedTablesPage : public tk::Page {
 public:
  FixedTablesPage();
};

}  // namespace vdl
