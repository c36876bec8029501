#pragma once
// The guide list of the operational context chosen when the controller was
// made: one page of 25 rows at a time, the state and date filters (pending
// while edited, applied once validated), paging, and the hand-over of a row to
// the detail route. It serves only the company access and context it was bound
// to; once the store no longer holds those very objects it resets for good.
// GTK-free; the page owns it through a shared pointer and every wait keeps it alive.
//
//   auto list = std::make_shared<GuideListController>(factory, store, states);
//   tk::spawn(list->load());
//   tk::spawn(list->next());

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/request/request_core.h"
#include "model/catalogs/catalog_pagination.h"
#include "features/catalogs/states_catalog_controller.h"
#include "model/guides/guide_summary.h"
#include "features/guides/guide_detail_selection.h"
#include "features/guides/guide_filters.h"
#include "features/guides/guide_repository.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

using GuideSummaryPtr = std::shared_ptr<const GuideSummary>;

class GuideListController : public RequestCore, public std::enable_shared_from_this<GuideListController> {
 public:
  using RepositoryFactory = std::function<std::unique_ptr<GuideRepository>()>;

  // The store is shared, not owned, and must outlive the controller.
  GuideListController(RepositoryFactory repositoryFactory, MemorySessionStore& store,
                      std::shared_ptr<StatesCatalogController> statesController);

  const std::shared_ptr<StatesCatalogController>& statesController() const noexcept { return _statesController; }
  // What makes the repository of each request (the export pages through it too).
  const RepositoryFactory& repositoryFactory() const noexcept { return _repositoryFactory; }
  const GuideFilters& filters() const noexcept { return _filters; }
  const MemorySessionStore& store() const noexcept { return _store; }
  const AuthorizedContextPtr& boundContext() const noexcept { return _boundContext; }
  bool busy() const noexcept { return _busy; }
  const GuideDetailSelectionPtr& selection() const noexcept { return _selection; }
  std::uint64_t generation() const noexcept { return _generation; }
  std::int64_t currentPage() const noexcept { return _currentPage; }
  const std::vector<GuideSummaryPtr>& guides() const noexcept { return _guides; }
  const std::optional<CatalogPagination>& pagination() const noexcept { return _pagination; }

  // The store still holds the very access and context this list was made for,
  // with the access's session, and that context is usable.
  bool valid() const;
  bool hasNext() const;
  bool hasPrevious() const;
  // Portuguese source texts.
  std::string message() const override;
  std::string profileLabel() const;

  // Without a page: the page shown, or the one that failed.
  tk::Task<void> load(std::optional<std::int64_t> page = std::nullopt);
  tk::Task<void> applyFilters();
  tk::Task<void> clearFilters();
  tk::Task<void> loadStates();
  tk::Task<void> next();
  tk::Task<void> previous();
  void editFilters(std::optional<std::string> dateFrom, std::optional<std::string> stateCode,
                   std::optional<std::string> dateTo);

  // A new selection for one of the rows shown, or null.
  GuideDetailSelectionPtr selectForDetail(const GuideSummaryPtr& guide);
  // Drops the selection when it is the one held.
  void releaseSelection(const GuideDetailSelection& selection);

  void dispose() override;

 private:
  void _sessionChanged();
  // Shows the answer to the current load of `page`, or why there is none.
  void _accept(RequestOutcome outcome, std::int64_t page);
  void _disposeStates();

  std::shared_ptr<StatesCatalogController> _statesController;
  GuideFilters _filters;
  bool _requested = false;
  MemorySessionStore& _store;
  RepositoryFactory _repositoryFactory;
  AccessContextPtr _boundAccess;
  AuthorizedContextPtr _boundContext;
  bool _busy = false;
  bool _statesDisposed = false;
  GuideDetailSelectionPtr _selection;
  std::uint64_t _generation = 0;
  std::int64_t _currentPage = 1;
  std::vector<GuideSummaryPtr> _guides;
  std::optional<CatalogPagination> _pagination;
  tk::ListenerSubscription _storeSubscription;
};

// The Portuguese source text for a failed page of the list of `context`.
std::string guideListMessage(const std::optional<Refusal>& refusal, const std::optional<MobFailureKind>& failure,
                             const AuthorizedContextPtr& context);

}  // namespace vdl
