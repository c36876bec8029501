#pragma once
// Loads the guide states (`listStates`, one request, no paging) for the
// company access selected in the session store. Serves the states screen and
// the state filter of a guide list, each with an instance of its own. GTK-free;
// the owner holds it through a shared pointer and the controller keeps itself
// alive across the request.
//
//   auto states = std::make_shared<vdl::StatesCatalogController>(store, factory);
//   tk::spawn(states->load());

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/soap/mob_client.h"
#include "core/soap/mob_exception.h"
#include "model/catalogs/recycling_state.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class StatesCatalogStatus { initial, loading, success, failure };

class StatesCatalogController : public tk::ChangeNotifier,
                                public std::enable_shared_from_this<StatesCatalogController> {
 public:
  using ClientFactory = std::function<std::unique_ptr<MobClient>()>;

  // The store is shared, not owned, and must outlive the controller.
  StatesCatalogController(MemorySessionStore& sessions, ClientFactory clientFactory);
  ~StatesCatalogController() override;

  StatesCatalogStatus status() const noexcept { return _status; }
  // In the order the service sent them; emptied as soon as a new load starts.
  const std::vector<RecyclingState>& states() const noexcept { return _states; }
  const std::optional<MobFailureKind>& failure() const noexcept { return _failure; }
  bool unavailable() const noexcept { return _unavailable; }
  // The failure is about the session (refused by the service, or none to send):
  // only signing in again helps.
  bool sessionRefused() const noexcept {
    return _sessionRejected || _failure == MobFailureKind::sessionMissing;
  }
  bool disposed() const noexcept { return _disposed; }
  const std::shared_ptr<AuthDiagnostic>& trace() const noexcept { return _trace; }

  // The Portuguese source text of the latest failure, meant for `status() == failure`.
  std::string message() const;

  // Does nothing once disposed or while a load runs.
  tk::Task<void> load();
  void dispose();

 private:
  // Records (stage, code) when both are given; nothing happens once disposed.
  void fail(MobFailureKind kind, std::optional<AuthDiagnosticStage> stage = std::nullopt,
            std::optional<AuthDiagnosticCode> code = std::nullopt);

  MemorySessionStore& _sessions;
  ClientFactory _clientFactory;
  StatesCatalogStatus _status = StatesCatalogStatus::initial;
  std::vector<RecyclingState> _states;
  std::optional<MobFailureKind> _failure;
  bool _sessionRejected = false;
  bool _unavailable = false;
  bool _disposed = false;
  std::shared_ptr<AuthDiagnostic> _trace;
};

}  // namespace vdl
