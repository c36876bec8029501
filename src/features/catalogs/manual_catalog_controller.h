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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/soap/mob_client.h"
#include "core/soap/mob_exception.h"
#include "model/trace/dataset_diagnostic.h"
#include "core/xml/parsed_dataset.h"
#include "model/catalogs/manual_catalog.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class ManualCatalogStatus { initial, loading, success, failure };

class ManualCatalogController : public tk::ChangeNotifier,
                                public std::enable_shared_from_this<ManualCatalogController> {
 public:
  using ClientFactory = std::function<std::unique_ptr<MobClient>()>;

  static constexpr std::int64_t kLerPageSize = 25;
  static constexpr std::int64_t kMaxPage = 1'000'000;

  // The store is shared, not owned, and must outlive the controller.
  ManualCatalogController(ManualCatalog catalog, MemorySessionStore& sessions, ClientFactory clientFactory);
  ~ManualCatalogController() override;

  ManualCatalog catalog() const noexcept { return _catalog; }
  ManualCatalogStatus status() const noexcept { return _status; }
  // The latest accepted answer; dropped as soon as a new request starts.
  const std::optional<ParsedDataset>& dataset() const noexcept { return _dataset; }
  const std::optional<MobFailureKind>& failure() const noexcept { return _failure; }
  // The validation message of the last rejected search (Portuguese source text).
  const std::optional<std::string>& searchError() const noexcept { return _searchError; }
  bool unavailable() const noexcept { return _unavailable; }
  // The failure is about the session (refused by the service, or none to send):
  // only signing in again helps.
  bool sessionRefused() const noexcept {
    return _sessionRejected || _failure == MobFailureKind::sessionMissing;
  }
  bool disposed() const noexcept { return _disposed; }
  const std::shared_ptr<AuthDiagnostic>& trace() const noexcept { return _trace; }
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
  void dispose();

 private:
  struct Failure {
    MobFailureKind kind;
    std::optional<AuthDiagnosticStage> stage = std::nullopt;
    std::optional<AuthDiagnosticCode> code = std::nullopt;
    std::optional<DatasetDiagnostic> diagnostic = std::nullopt;
  };

  void fail(const Failure& failure);
  // The refusal of a LER answer whose paging is not the one asked for, if any.
  std::optional<Failure> paginationMismatch(const ParsedDataset& answer, std::int64_t page) const;
  std::int64_t currentPage() const;

  ManualCatalog _catalog;
  MemorySessionStore& _sessions;
  ClientFactory _clientFactory;
  ManualCatalogStatus _status = ManualCatalogStatus::initial;
  std::optional<ParsedDataset> _dataset;
  std::optional<MobFailureKind> _failure;
  bool _sessionRejected = false;
  std::optional<std::string> _searchError;
  bool _unavailable = false;
  bool _disposed = false;
  std::shared_ptr<AuthDiagnostic> _trace;
  std::string _appliedSearch;
};

}  // namespace vdl
