/*
 * Fixes, per manual catalog, its value name, service action and the source texts of its screen,
 * each through its own switch. In every switch the ler case breaks out, and the return after the
 * switch serves as the ler answer, and also as the answer for any value outside the three
 * enumerators.
 */
#include "model/catalogs/manual_catalog.h"

#include "model/text/source_text.h"

namespace vdl {

std::string_view valueName(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return "operations";
    case ManualCatalog::groupsAndFlows:
      return "groupsAndFlows";
    case ManualCatalog::ler:
      break;
  }
  return "ler";
}

std::string_view title(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return N_("Operações");
    case ManualCatalog::groupsAndFlows:
      return N_("Grupos e fluxos");
    case ManualCatalog::ler:
      break;
  }
  return N_("Códigos LER");
}

MobileAction action(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return MobileAction::listOperations;
    case ManualCatalog::groupsAndFlows:
      return MobileAction::listGroupsAndFlows;
    case ManualCatalog::ler:
      break;
  }
  // The ler catalog is served by listLerCodes.
  return MobileAction::listLerCodes;
}

std::string_view headerText(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return N_("Consulte as operações de tratamento disponíveis.");
    case ManualCatalog::groupsAndFlows:
      return N_("Consulte grupos e fluxos nas suas coleções independentes.");
    case ManualCatalog::ler:
      break;
  }
  return N_("Pesquise a classificação dos resíduos.");
}

std::string_view initialButtonLabel(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return N_("Carregar operações");
    case ManualCatalog::groupsAndFlows:
      return N_("Carregar grupos e fluxos");
    case ManualCatalog::ler:
      break;
  }
  // Unlike the other two catalogs, whose buttons load a whole list, the ler button is labelled as
  // a search.
  return N_("Pesquisar");
}

}  // namespace vdl
