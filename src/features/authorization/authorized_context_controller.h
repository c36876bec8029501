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

#include "model/text/source_text.h"
#include "core/soap/mob_client.h"
#include "core/soap/mob_exception.h"
#include "model/authorization/authorized_context.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class AuthorizedContextStatus { initial, loading, success, failure };

// The route argument of the contexts screen when a guard sends the user back
// because the chosen context no longer fits: the screen then waits for the user.
enum class AuthorizedEntry { manualRecovery };

class AuthorizedContextController : public tk::ChangeNotifier,
                                    public std::enable_shared_from_this<AuthorizedContextController> {
 public:
  using ClientFactory = std::function<std::unique_ptr<MobClient>()>;

  // How long the progress indicator shows before a choice is stored.
  static constexpr std::chrono::milliseconds kSelectionPause{150};

  // The store is shared, not owned, and must outlive the controller.
  AuthorizedContextController(MemorySessionStore& sessions, ClientFactory clientFactory);
  ~AuthorizedContextController() override;

  AuthorizedContextStatus status() const noexcept { return _status; }
  const std::vector<AuthorizedContextPtr>& contexts() const noexcept { return _contexts; }
  const std::optional<MobFailureKind>& failure() const noexcept { return _failure; }
  bool sessionRejected() const noexcept { return _sessionRejected; }
  bool unavailable() const noexcept { return _unavailable; }
  bool disposed() const noexcept { return _disposed; }
  bool selecting() const noexcept { return _selecting; }
  bool selectionFailed() const noexcept { return _selectionFailed; }
  bool selected() const noexcept { return _selected; }
  const std::shared_ptr<AuthDiagnostic>& trace() const noexcept { return _trace; }

  // The Portuguese source text of the failure, meant for `status() == failure`.
  std::string message() const;
  bool busy() const noexcept { return _status == AuthorizedContextStatus::loading || _selecting; }

  tk::Task<void> load();
  // True when the store accepted the context as the operational one.
  tk::Task<bool> selectOperationalContext(AuthorizedContextPtr context);
  void dispose();

 private:
  void fail(MobFailureKind kind);
  void recordFailure(AuthDiagnosticStage stage, AuthDiagnosticCategory category, AuthDiagnosticCode code);

  MemorySessionStore& _sessions;
  ClientFactory _clientFactory;
  AuthorizedContextStatus _status = AuthorizedContextStatus::initial;
  std::vector<AuthorizedContextPtr> _contexts;
  std::optional<MobFailureKind> _failure;
  bool _sessionRejected = false;
  bool _unavailable = false;
  bool _disposed = false;
  bool _selecting = false;
  bool _selectionFailed = false;
  bool _selected = false;
  std::shared_ptr<AuthDiagnostic> _trace;
};

}  // namespace vdl
