#pragma once
// The detail of the guide a selection handed over from the list. It loads only
// while the selection is valid and wipes what it loaded as soon as the list
// changes (new load, paging, filters, lost session) or is disposed. GTK-free;
// the route host owns it through a shared pointer.
//
//   auto detail = std::make_shared<GuideDetailController>(factory, selection);
//   tk::spawn(detail->load());

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/soap/mob_exception.h"
#include "model/guides/guide_detail.h"
#include "features/guides/guide_detail_repository.h"
#include "features/guides/guide_detail_selection.h"
#include "model/session/auth_diagnostic.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class GuideDetailStatus { initial, loading, success, failure };

class GuideDetailController : public tk::ChangeNotifier,
                              public std::enable_shared_from_this<GuideDetailController> {
 public:
  using RepositoryFactory = std::function<std::unique_ptr<GuideDetailRepository>()>;

  GuideDetailController(RepositoryFactory repositoryFactory, GuideDetailSelectionPtr selection);
  ~GuideDetailController() override;

  const GuideDetailSelectionPtr& selection() const noexcept { return _selection; }
  const std::optional<GuideDetail>& detail() const noexcept { return _detail; }
  GuideDetailStatus status() const noexcept { return _status; }
  const std::optional<MobFailureKind>& failure() const noexcept { return _failure; }
  bool sessionRejected() const noexcept { return _sessionRejected; }
  // The failure is about the session (refused by the service, or none to send):
  // only signing in again helps.
  bool sessionRefused() const noexcept {
    return _sessionRejected || _failure == MobFailureKind::sessionMissing;
  }
  bool contextRejected() const noexcept { return _contextRejected; }
  bool guideNotFound() const noexcept { return _guideNotFound; }
  bool disposed() const noexcept { return _disposed; }
  bool busy() const noexcept { return _busy; }
  const std::shared_ptr<AuthDiagnostic>& trace() const noexcept { return _trace; }

  bool valid() const { return !_disposed && _selection->valid(); }
  // The Portuguese source text of the latest failure.
  std::string message() const;

  tk::Task<void> load();
  void dispose();

 private:
  void _clearMemory();
  void _changed();

  GuideDetailSelectionPtr _selection;
  RepositoryFactory _repositoryFactory;
  std::optional<GuideDetail> _detail;
  GuideDetailStatus _status = GuideDetailStatus::initial;
  std::optional<MobFailureKind> _failure;
  bool _sessionRejected = false;
  bool _contextRejected = false;
  bool _guideNotFound = false;
  bool _disposed = false;
  bool _busy = false;
  std::shared_ptr<AuthDiagnostic> _trace;
  tk::ListenerSubscription _listSubscription;
};

}  // namespace vdl
