/*
 * Parses the answer to a listGuides request into a page of guide summaries and hands every other
 * action to the DatasetParser base. parse reads the document text and passes its root to
 * parseElement. parseElement reads the rows under the list rules and splits off the RESULT row. It
 * checks the paging numbers against each other and against every guide row, then reads each
 * guide's fields. Last, it checks that the sorted sequences form one run starting after the page
 * offset. Any breach throws through GuideFields::fail, so a returned ParsedDataset has passed
 * every check.
 */
#include "features/guides/data/guide_dataset_parser.h"

#include <algorithm>
#include <unordered_set>

#include "features/guides/data/guide_dataset_reader.h"

namespace vdl {
namespace {

using Code = DatasetDiagnosticCode;
using F = GuideFields;

}  // namespace

// A function-local static, built on first use and shared by every caller.
const GuideDatasetParser& GuideDatasetParser::shared() {
  static const GuideDatasetParser instance;
  return instance;
}

ParsedDataset GuideDatasetParser::parse(std::string_view text, MobileAction action) const {
  if (action != MobileAction::listGuides) return DatasetParser::parse(text, action);
  const xml::Document document = readDatasetDocument(text, XmlErrorDiagnostic::none);
  // The qualified call skips virtual dispatch, so this class's parseElement runs even if a
  // subclass overrides it.
  return GuideDatasetParser::parseElement(document.root(), action);
}

ParsedDataset GuideDatasetParser::parseElement(const xmlNode* root, MobileAction action) const {
  if (action != MobileAction::listGuides) return DatasetParser::parseElement(root, action);

  const std::vector<DatasetRow> rows = readGuideRows(root, GuideAnswer::list);
  // These guide-only fields must all be empty on the RESULT row.
  GuideAnswerHead head = readGuideHead(rows, {"GuideId", "OfficialNumber", "StateCode", "StateDescription",
                                              "StateAtUtc", "WasteCode", "WasteDescription", "Quantity"});
  const DatasetRow& result = *head.result;

  const std::int64_t itemCount = F::number(result, "ItemCount");
  const std::int64_t page = F::number(result, "Page");
  const std::int64_t pageSize = F::number(result, "PageSize");
  // Allowed ranges: page from 1 to the largest 32-bit signed value, pageSize from 1 to 100, total
  // and itemCount non-negative, and itemCount no larger than pageSize.
  const std::int64_t total = F::number(result, "TotalRecords");
  if (page < 1 || page > 2147483647 || pageSize < 1 || pageSize > 100 || total < 0 ||
      itemCount < 0 || itemCount > pageSize)
    F::fail(Code::paginationRangeInvalid);

  // A refused answer must carry no guides and zero counts.
  if (!head.success && (!head.guides.empty() || itemCount != 0 || total != 0))
    F::fail(Code::errorWithItems);
  if (itemCount != static_cast<std::int64_t>(head.guides.size()))
    F::fail(Code::itemCountMismatch, "ItemCount");
  // The offset is the number of records on earlier pages. Example: page 3 with pageSize 20 gives
  // offset 40. With total 45 the page must hold clamp(5, 0, 20) = 5 items; with total 30 it must
  // hold 0.
  const std::int64_t offset = pageSize * (page - 1);
  if (head.success && itemCount != std::clamp<std::int64_t>(total - offset, 0, pageSize))
    F::fail(Code::pageItemCountMismatch, "ItemCount");

  ParsedDataset::Records records;
  std::unordered_set<std::int64_t> guideIds;
  for (const DatasetRow* guide : head.guides) {
    const DatasetRow& row = *guide;
    // Guide rows may not carry the RESULT-only fields.
    F::requireNoValue(row, {"Message", "ItemCount", "TotalRecords"});
    GuideSummaryFields fields;
    fields.sequence = F::number(row, "Sequence");
    fields.guideId = F::number(row, "GuideId");
    // A sequence below 1, or a GuideId already seen on this page, fails with the same code. The
    // short-circuit skips the insert when the sequence is already bad.
    if (fields.sequence < 1 || !guideIds.insert(fields.guideId).second)
      F::fail(Code::itemSequenceInvalid, "Sequence");
    F::requireSuccessfulRow(row);
    // Each guide row must repeat the page and page size of the RESULT row.
    if (F::number(row, "Page") != page || F::number(row, "PageSize") != pageSize)
      F::fail(Code::paginationRequestMismatch, "Page");
    readGuideState(row, fields);
    fields.officialNumber = F::optional(row, "OfficialNumber", 100);
    fields.wasteCode = F::optional(row, "WasteCode", 128);
    fields.wasteDescription = F::optional(row, "WasteDescription", 250);
    records.guides.emplace_back(std::move(fields));
  }

  auto& sorted = records.guides;
  // The stable sort puts the records in sequence order regardless of document order, and they are
  // returned in that order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const GuideSummary& a, const GuideSummary& b) {
    return a.sequence() < b.sequence();
  });
  // After sorting, the sequences must be exactly offset+1, offset+2, and so on. With offset 40 and
  // five items that is 41 to 45, so any gap or repeat fails.
  for (std::size_t k = 0; k < sorted.size(); ++k)
    if (sorted[k].sequence() != offset + static_cast<std::int64_t>(k) + 1)
      F::fail(Code::itemSequenceInvalid, "Sequence");

  ActionResult actionResult(head.success, std::move(head.code), std::move(head.message), std::nullopt,
                            CatalogPagination(page, pageSize, total));
  return ParsedDataset(std::move(actionResult), std::move(records));
}

}  // namespace vdl
