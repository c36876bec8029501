#pragma once
// Exports every page of the guide list, with the filters applied on the list,
// to one spreadsheet file: one page at a time through the normal list request
// and its checks, into a temporary file beside the target that is renamed into
// place only when complete. A cancel, a failed page, a failed write or a list
// that lost its session leaves no file and no temporary behind, and an existing
// file at the target stays as it was. One export at a time; dispose cancels.
// GTK-free; the list page owns it.
//
//   auto exporter = std::make_shared<GuideListExporter>(factory, list);
//   tk::spawn(exporter->exportTo("/home/ana/guias.csv", translate));
//   exporter->cancel();

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/common/local_date_time.h"
#include "features/guides/export/guide_csv.h"
#include "features/guides/guide_list_controller.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

// "guias-<profile>-<YYYY-MM-DD>.csv", the profile label in plain lower-case
// letters ("Transportador — Gestor" → "transportador-gestor").
std::string defaultExportName(const std::string& profileLabel, const LocalDateTime& today);

enum class GuideExportStatus { idle, running, done, cancelled, failed };

class GuideListExporter : public tk::ChangeNotifier, public std::enable_shared_from_this<GuideListExporter> {
 public:
  GuideListExporter(GuideListController::RepositoryFactory repositoryFactory,
                    std::shared_ptr<GuideListController> list);
  ~GuideListExporter() override;

  GuideExportStatus status() const noexcept { return _status; }
  bool busy() const noexcept { return _status == GuideExportStatus::running; }
  // The page being fetched (from 1) and, once the first page told, how many there are.
  std::int64_t page() const noexcept { return _page; }
  std::optional<std::int64_t> pageCount() const noexcept { return _pageCount; }
  // Guides written by the latest export.
  std::int64_t rows() const noexcept { return _rows; }
  // Portuguese source text of the latest outcome; "{count}" stands for rows().
  std::string message() const;

  // Nothing while an export runs or after dispose.
  tk::Task<void> exportTo(std::string target, CsvTranslate translate);
  // Stops the running export at once and removes what it wrote.
  void cancel();
  void dispose();

 private:
  struct Run;
  enum class Problem { none, request, write, listChanged };

  void _finish(GuideExportStatus status, Problem problem = Problem::none);

  GuideListController::RepositoryFactory _repositoryFactory;
  std::shared_ptr<GuideListController> _list;
  std::shared_ptr<Run> _run;
  GuideExportStatus _status = GuideExportStatus::idle;
  Problem _problem = Problem::none;
  std::optional<MobFailureKind> _failure;
  std::optional<Refusal> _refusal;
  AuthorizedContextPtr _context;
  std::int64_t _page = 0;
  std::optional<std::int64_t> _pageCount;
  std::int64_t _rows = 0;
  bool _disposed = false;
};

}  // namespace vdl
