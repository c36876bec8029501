/*
 * Writes every page of the guide list to a CSV file and reports progress to listeners. exportTo
 * checks the session, then creates a PartialFile holding the byte-order mark and the header. It
 * takes the applied filters once and fetches pages one by one, appending each page's records until
 * the page count from the first answer is reached, then commits the file. Every exit goes through
 * _finish, which records the status and problem and drops the file; cancel and dispose use the
 * same path. The shared Run lets the suspended loop learn after each fetch that it was cancelled.
 */
#include "features/guides/export/guide_list_exporter.h"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "model/text/source_text.h"
#include "core/request/load_state.h"
#include "features/guides/export/csv_writer.h"
#include "features/guides/export/partial_file.h"

namespace vdl {

// Builds the suggested file name. The profile label is turned to ASCII, letters and digits are
// lowercased, and each run of other characters collapses to one dash. Example: "Gestor /
// Transporte" gives "gestor-transporte", then the name "guias-gestor-transporte-" followed by the
// date. An empty slug leaves just "guias-" and the date.
std::string defaultExportName(const std::string& profileLabel, const LocalDateTime& today) {
  const std::unique_ptr<gchar, decltype(&g_free)> ascii(g_str_to_ascii(profileLabel.c_str(), "C"), &g_free);
  std::string slug;
  for (const char* c = ascii.get(); *c; ++c) {
    if (g_ascii_isalnum(*c)) {
      slug += g_ascii_tolower(*c);
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  // Keeps the text before the T. If there is no T, find returns npos and the whole string is kept.
  const std::string date = today.toIsoString().substr(0, today.toIsoString().find('T'));
  return "guias-" + (slug.empty() ? std::string() : slug + "-") + date + ".csv";
}

// Shared between the exporter and the running coroutine, so a cancel made while a fetch is awaited
// is seen when the coroutine resumes.
struct GuideListExporter::Run {
  bool cancelled = false;
  std::unique_ptr<PartialFile> file;
};

GuideListExporter::GuideListExporter(GuideListController::RepositoryFactory repositoryFactory,
                                     std::shared_ptr<GuideListController> list)
    : _repositoryFactory(std::move(repositoryFactory)), _list(std::move(list)) {}

GuideListExporter::~GuideListExporter() {
  // The destructor only flags the run; the coroutine stops at its next check.
  if (_run) _run->cancelled = true;
}

std::string GuideListExporter::message() const {
  switch (_status) {
    case GuideExportStatus::idle:
    case GuideExportStatus::running:
      return "";
    case GuideExportStatus::done:
      return N_("Exportação concluída: {count} guias.");
    case GuideExportStatus::cancelled:
      return N_("Exportação cancelada.");
    case GuideExportStatus::failed:
      break;
  }
  // Only the failed status reaches here. Write and list-changed problems have their own text, and
  // request problems fall through to guideListMessage.
  switch (_problem) {
    case Problem::write:
      return N_("Não foi possível gravar o ficheiro. Verifique a pasta e o espaço livre.");
    case Problem::listChanged:
      return N_("A lista de guias mudou durante a exportação. Exporte novamente.");
    case Problem::none:
    case Problem::request:
      break;
  }
  return guideListMessage(_refusal, _failure, _context);
}

tk::Task<void> GuideListExporter::exportTo(std::string target, CsvTranslate translate) {
  // A second call while an export is running, or after dispose, returns at once.
  if (_disposed || busy()) co_return;
  // self keeps the exporter alive across the awaits below.
  const auto self = shared_from_this();
  const auto list = _list;
  const auto run = std::make_shared<Run>();
  _run = run;
  _status = GuideExportStatus::running;
  _problem = Problem::none;
  _failure.reset();
  _refusal.reset();
  _context = list->boundContext();
  _page = 0;
  _pageCount.reset();
  _rows = 0;
  // A list without a valid session fails before any file is created.
  if (!list->valid()) {
    _failure = MobFailureKind::sessionMissing;
    _finish(GuideExportStatus::failed, Problem::request);
    co_return;
  }
  run->file = PartialFile::create(target);
  // The byte-order mark and header are written first; if the file cannot be created or written, no
  // page is fetched.
  if (!run->file || !run->file->append(std::string(kCsvByteOrderMark) + guideCsvHeader(translate))) {
    _finish(GuideExportStatus::failed, Problem::write);
    co_return;
  }
  // The filters of the list as applied now; later edits do not change this export.
  const std::optional<std::string> stateCode = list->filters().appliedStateCode();
  const std::optional<std::string> dateFrom = list->filters().appliedDateFrom();
  const std::optional<std::string> dateTo = list->filters().appliedDateTo();

  std::optional<std::int64_t> total;
  for (std::int64_t page = 1;; ++page) {
    _page = page;
    notifyListeners();
    const auto trace = std::make_shared<AuthDiagnostic>();
    std::optional<ParsedDataset> dataset;
    std::optional<MobFailureKind> failure;
    try {
      // A fresh repository is made for each page, and a throw from the factory counts as a request
      // failure too.
      const std::unique_ptr<GuideRepository> repository = _repositoryFactory();
      ParsedDataset answer = co_await repository->fetch(page, stateCode, dateFrom, dateTo, trace);
      dataset.emplace(std::move(answer));
    } catch (const MobException& error) {
      failure = error.kind();
    } catch (...) {
      failure = MobFailureKind::unexpected;
    }
    // The trace is closed after every attempt, whether it succeeded or threw.
    trace->close();
    // A cancel or dispose meanwhile has already removed the file.
    if (run->cancelled) co_return;
    // A session lost during the fetch turns even a good answer into a failure.
    if (!list->valid()) failure = MobFailureKind::sessionMissing;
    if (failure) {
      _failure = failure;
      _finish(GuideExportStatus::failed, Problem::request);
      co_return;
    }
    const ActionResult& result = dataset->result();
    const std::optional<CatalogPagination>& pagination = result.pagination();
    if (!result.success()) {
      _refusal = refusalOf(result.code());
      _failure = MobFailureKind::business;
      _finish(GuideExportStatus::failed, Problem::request);
      co_return;
    }
    // The answer must be for the page that was asked and use the repository's page size; anything
    // else is a contract failure.
    if (!pagination || pagination->page() != page || pagination->pageSize() != GuideRepository::kPageSize) {
      _failure = MobFailureKind::contract;
      _finish(GuideExportStatus::failed, Problem::request);
      co_return;
    }
    if (!total) {
      total = pagination->totalRecords();
      // The page count comes from the first total and is at least 1. Example: with a page size of
      // 20, a total of 45 gives (45 + 19) / 20 = 3 pages, and a total of 0 gives 1.
      _pageCount = std::max<std::int64_t>(1, (*total + GuideRepository::kPageSize - 1) / GuideRepository::kPageSize);
    } else if (pagination->totalRecords() != *total) {
      // Rows moved between pages: the file would miss or repeat guides.
      _finish(GuideExportStatus::failed, Problem::listChanged);
      co_return;
    }
    std::string records;
    for (const GuideSummary& guide : dataset->guides()) records += guideCsvRecord(guide);
    if (!run->file->append(records)) {
      _finish(GuideExportStatus::failed, Problem::write);
      co_return;
    }
    _rows += static_cast<std::int64_t>(dataset->guides().size());
    // The loop ends after the last counted page, so guides added after the first answer are not
    // fetched.
    if (page >= *_pageCount) break;
  }
  // The file becomes final only here; every earlier exit leaves the temporary to be removed.
  if (!run->file->commit()) {
    _finish(GuideExportStatus::failed, Problem::write);
    co_return;
  }
  _finish(GuideExportStatus::done);
}

void GuideListExporter::_finish(GuideExportStatus status, Problem problem) {
  _status = status;
  _problem = problem;
  if (_run) {
    // Setting cancelled stops the loop at its next check, even though _run is cleared just after.
    _run->cancelled = true;
    _run->file.reset();  // removes the temporary unless it was committed
    _run.reset();
  }
  // After dispose, listeners are no longer told.
  if (!_disposed) notifyListeners();
}

void GuideListExporter::cancel() {
  // Cancelling an export that is not running does nothing.
  if (_disposed || !busy()) return;
  _finish(GuideExportStatus::cancelled);
}

void GuideListExporter::dispose() {
  if (_disposed) return;
  _disposed = true;  // leaving the page cancels without a word
  // A running export is cancelled before the notifier is disposed, so _finish can still skip the
  // notification.
  if (busy()) _finish(GuideExportStatus::cancelled);
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
