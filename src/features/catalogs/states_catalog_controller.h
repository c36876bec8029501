#pragma once
// Loads the guide states (`listStates`, one request, no paging) for the
// company access selected in the session store. Serves the states screen and
// the state filter of a guide list, each with an instance of its own. GTK-free;
// the owner holds it through a shared pointer and the controller keeps itself
// alive across the request.
//
//   auto states = std::make_shared<vdl::StatesCatalogController>(store, factory);
//   tk::spawn(states->load());

#include <memory>
#include <string>
#include <vector>

#include "core/request/request_core.h"
#include "features/catalogs/catalog_repository.h"
#include "model/catalogs/recycling_state.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

class StatesCatalogController : public RequestCore, public std::enable_shared_from_this<StatesCatalogController> {
 public:
  // The store is shared, not owned, and must outlive the controller.
  StatesCatalogController(MemorySessionStore& sessions, CatalogRepositoryFactory repositoryFactory);

  // In the order the service sent them; emptied as soon as a new load starts.
  const std::vector<RecyclingState>& states() const noexcept { return _states; }

  // The Portuguese source text of the latest failure, meant for `status() == failure`.
  std::string message() const;

  // Does nothing once disposed or while a load runs.
  tk::Task<void> load();
  void dispose() override;

 private:
  MemorySessionStore& _sessions;
  CatalogRepositoryFactory _repositoryFactory;
  std::vector<RecyclingState> _states;
};

}  // namespace vdl
