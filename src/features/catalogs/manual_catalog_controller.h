#pragma once
// Loads one of the manual catalogs for the company access selected in the
// session store: the operations and the groups and flows whole, the LER codes
// by search text, 25 to a page. GTK-free; the page owns it through a shared
// pointer and the controller keeps itself alive across every request.
//
//   auto ler = std::make_shared<vdl::ManualCatalogController>(ManualCatalog::ler, store, factory);
//   tk::spawn(ler->search("betão"));
//   if (ler->canNext()) tk::spawn(ler->next());

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/request/request_core.h"
#include "features/catalogs/catalog_repository.h"
#include "model/catalogs/manual_catalog.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

class ManualCatalogController : public RequestCore, public std::enable_shared_from_this<ManualCatalogController> {
 public:
  static constexpr std::int64_t kLerPageSize = 25;
  static constexpr std::int64_t kMaxPage = 1'000'000;

  // The store is shared, not owned, and must outlive the controller.
  ManualCatalogController(ManualCatalog catalog, MemorySessionStore& sessions,
                          CatalogRepositoryFactory repositoryFactory);

  ManualCatalog catalog() const noexcept { return _catalog; }
  // The latest accepted answer; dropped as soon as a new request starts.
  const std::optional<ParsedDataset>& dataset() const noexcept { return _dataset; }
  // The validation message of the last rejected search (Portuguese source text).
  const std::optional<std::string>& searchError() const noexcept { return _searchError; }
  // The trimmed search text sent with every LER request.
  const std::string& appliedSearch() const noexcept { return _appliedSearch; }

  bool canNext() const;
  bool canPrevious() const;
  // The Portuguese source text of the latest failure, meant for `status() == failure`.
  std::string message() const;

  // One answer for the page (LER) or the whole catalog (others). Does nothing
  // once disposed or while a request runs.
  tk::Task<void> _request(std::int64_t page = 1);
  // LER only: validates the trimmed text, then requests page 1 with it.
  tk::Task<void> search(std::string text);
  tk::Task<void> next();
  tk::Task<void> previous();
  void dispose() override;

 private:
  // Refuses a LER answer whose paging is not the one asked for; true when it did.
  bool refusePaging(const ParsedDataset& answer, std::int64_t page);
  std::int64_t currentPage() const;

  ManualCatalog _catalog;
  MemorySessionStore& _sessions;
  CatalogRepositoryFactory _repositoryFactory;
  std::optional<ParsedDataset> _dataset;
  std::optional<std::string> _searchError;
  std::string _appliedSearch;
};

}  // namespace vdl
