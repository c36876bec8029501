#pragma once
// A scripted catalog repository (no network), datasets as the service would
// answer them, and a store with one signed-in company, for the catalog
// controller tests. The script and its gate are the guide tests' own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/auth/access_configuration.h"
#include "features/catalogs/catalog_repository.h"
#include "features/catalogs/manual_catalog_controller.h"
#include "features/catalogs/states_catalog_controller.h"
#include "features/guides/controllers/guide_test_support.h"

namespace vdl::testing_catalogs {

using testing_guides::Answer;
using testing_guides::BrokenRepository;
using testing_guides::Gate;

struct CatalogCall {
  MobileAction action;
  MobCallParameters parameters;
};

struct CatalogScript : testing_guides::Script {
  std::vector<CatalogCall> calls;
};

class ScriptedCatalogRepository : public CatalogRepository {
 public:
  ScriptedCatalogRepository(const MemorySessionStore& store, std::shared_ptr<CatalogScript> script)
      : CatalogRepository(store, AccessConfiguration()), _script(std::move(script)) {}

  tk::Task<ParsedDataset> fetch(MobileAction action, MobCallParameters parameters, std::shared_ptr<AuthDiagnostic>,
                                GCancellable* cancellable) override {
    _script->calls.push_back({action, std::move(parameters)});
    _script->cancellable = tk::GObjectPtr<GCancellable>::retain(cancellable);
    const auto script = _script;
    ParsedDataset answer = co_await script->next();
    co_return answer;
  }

 private:
  std::shared_ptr<CatalogScript> _script;
};

inline ParsedDataset answered(ParsedDataset::Records records,
                              std::optional<CatalogPagination> paging = std::nullopt) {
  return ParsedDataset(ActionResult(true, "OK", "", std::nullopt, paging), std::move(records));
}

inline ParsedDataset statesAnswer(std::vector<RecyclingState> states) {
  ParsedDataset::Records records;
  records.states = std::move(states);
  return answered(std::move(records));
}

// One LER page: the rows of that page, numbered in the whole catalog.
inline ParsedDataset lerPage(std::int64_t page, std::int64_t total, std::int64_t pageSize = 25) {
  ParsedDataset::Records records;
  for (std::int64_t sequence = (page - 1) * pageSize + 1; sequence <= std::min(total, page * pageSize); ++sequence)
    records.lerCodes.emplace_back(sequence, "17 01 " + std::to_string(sequence), "Resíduo");
  return answered(std::move(records), CatalogPagination(page, pageSize, total));
}

inline ParsedDataset refusal(std::string code) {
  return ParsedDataset(ActionResult(false, std::move(code), "recusado"));
}

// A store signed in to one company; controllers whose repositories follow the script.
class CatalogControllerTest : public ::testing::Test {
 public:
  CatalogControllerTest() { store.select(company); }
  ~CatalogControllerTest() override {
    if (script->gate) script->gate->open();
  }

  CatalogRepositoryFactory factory() {
    return [this] {
      ++repositoriesMade;
      return std::make_unique<ScriptedCatalogRepository>(store, script);
    };
  }
  std::shared_ptr<StatesCatalogController> makeStates() {
    return counted(std::make_shared<StatesCatalogController>(store, factory()));
  }
  std::shared_ptr<ManualCatalogController> makeManual(ManualCatalog catalog) {
    return counted(std::make_shared<ManualCatalogController>(catalog, store, factory()));
  }

  // The next answer waits behind a gate until the test opens it.
  std::shared_ptr<Gate> holdNextAnswer(Answer answer) {
    script->gate = std::make_shared<Gate>();
    script->answers.push_back(std::move(answer));
    return script->gate;
  }

  MemorySessionStore store;
  AccessContextPtr company = testing_guides::access("A", testing_guides::kSessionA);
  std::shared_ptr<CatalogScript> script = std::make_shared<CatalogScript>();
  int repositoriesMade = 0;
  int notifications = 0;

 private:
  template <typename Controller>
  std::shared_ptr<Controller> counted(std::shared_ptr<Controller> controller) {
    controller->addListener([this] { ++notifications; });
    return controller;
  }
};

}  // namespace vdl::testing_catalogs
