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

#include "core/request/request_core.h"
#include "model/guides/guide_detail.h"
#include "features/guides/guide_detail_repository.h"
#include "features/guides/guide_detail_selection.h"
#include "toolkit/core/task.h"

namespace vdl {

class GuideDetailController : public RequestCore, public std::enable_shared_from_this<GuideDetailController> {
 public:
  using RepositoryFactory = std::function<std::unique_ptr<GuideDetailRepository>()>;

  GuideDetailController(RepositoryFactory repositoryFactory, GuideDetailSelectionPtr selection);
  ~GuideDetailController() override;

  const GuideDetailSelectionPtr& selection() const noexcept { return _selection; }
  const std::optional<GuideDetail>& detail() const noexcept { return _detail; }
  bool busy() const noexcept { return _busy; }

  bool valid() const { return !disposed() && _selection->valid(); }
  // The Portuguese source text of the latest failure.
  std::string message() const override;

  tk::Task<void> load();
  void dispose() override;

 private:
  void _clearMemory();
  void _changed();

  GuideDetailSelectionPtr _selection;
  RepositoryFactory _repositoryFactory;
  std::optional<GuideDetail> _detail;
  bool _busy = false;
  tk::ListenerSubscription _listSubscription;
};

}  // namespace vdl
