#pragma once
// Loads the authorized operational contexts of the selected company through
// `listAuthorized`, publishes them in the session store and stores the user's
// choice among them. GTK-free; the page owns it through a shared pointer and
// the controller keeps itself alive across every wait.
//
//   auto controller = std::make_shared<vdl::AuthorizedContextController>(store, factory);
//   tk::spawn(controller->load());
//   bool stored = co_await controller->selectOperationalContext(context);

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/request/request_core.h"
#include "core/soap/mob_client.h"
#include "model/authorization/authorized_context.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

// The route argument of the contexts screen when a guard sends the user back
// because the chosen context no longer fits: the screen then waits for the user.
enum class AuthorizedEntry { manualRecovery };

class AuthorizedContextController : public RequestCore,
                                    public std::enable_shared_from_this<AuthorizedContextController> {
 public:
  using ClientFactory = std::function<std::unique_ptr<MobClient>()>;

  // How long the progress indicator shows before a choice is stored.
  static constexpr std::chrono::milliseconds kSelectionPause{150};

  // The store is shared, not owned, and must outlive the controller.
  AuthorizedContextController(MemorySessionStore& sessions, ClientFactory clientFactory);

  const std::vector<AuthorizedContextPtr>& contexts() const noexcept { return _contexts; }
  bool selecting() const noexcept { return _selecting; }
  bool selectionFailed() const noexcept { return _selectionFailed; }
  bool selected() const noexcept { return _selected; }

  // The Portuguese source text of the failure, meant for `status() == failure`.
  std::string message() const override;
  bool busy() const noexcept { return status() == LoadStatus::loading || _selecting; }

  tk::Task<void> load();
  // True when the store accepted the context as the operational one.
  tk::Task<bool> selectOperationalContext(AuthorizedContextPtr context);
  void dispose() override;

 private:
  MemorySessionStore& _sessions;
  ClientFactory _clientFactory;
  std::vector<AuthorizedContextPtr> _contexts;
  bool _selecting = false;
  bool _selectionFailed = false;
  bool _selected = false;
};

}  // namespace vdl
