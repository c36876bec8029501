/*
 * Parses the answer to a getGuide request for the guide id given at construction. parse refuses
 * any other action or a non-positive expected id and checks that the document holds nothing at top
 * level but its root. It then passes the root to parseElement, which repeats the action check so
 * it can also be called directly. parseElement requires a success to carry exactly one guide with
 * ItemCount 1, and a refusal no guide with ItemCount 0. It then reads that guide's fields and
 * refuses the guide if its GuideId differs from the expected one.
 */
#include "features/guides/data/guide_detail_dataset_parser.h"

#include "features/guides/data/guide_dataset_reader.h"

namespace vdl {
namespace {

using Code = DatasetDiagnosticCode;
using F = GuideFields;

}  // namespace

ParsedDataset GuideDetailDatasetParser::parse(std::string_view text, MobileAction action) const {
  // The parser is tied to one action and one positive guide id; anything else fails before the
  // text is read.
  if (action != MobileAction::getGuide || _expectedGuideId <= 0) F::fail(Code::datasetStructureInvalid);
  const xml::Document document = readDatasetDocument(text, XmlErrorDiagnostic::none);
  // The detail answer admits nothing beside its root but the XML declaration.
  for (const xmlNode* node : document.topLevelNodes())
    if (node != document.root()) F::fail(Code::datasetStructureInvalid);
  // The qualified call keeps this class's parseElement even if a subclass overrides it.
  return GuideDetailDatasetParser::parseElement(document.root(), action);
}

ParsedDataset GuideDetailDatasetParser::parseElement(const xmlNode* root, MobileAction action) const {
  // Repeated here because parseElement can be called without going through parse.
  if (action != MobileAction::getGuide || _expectedGuideId <= 0) F::fail(Code::datasetStructureInvalid);

  const std::vector<DatasetRow> rows = readGuideRows(root, GuideAnswer::detail);
  GuideAnswerHead head = readGuideHead(
      rows, {"GuideId", "OfficialNumber", "StateCode", "StateDescription", "StateAtUtc",
             "SenderEstablishment", "SenderLocality", "RecipientEstablishment", "RecipientLocality",
             "WasteCode", "WasteDescription", "OperationCode", "OperationDescription", "GroupCode",
             "GroupDescription", "Quantity", "TransportEndedAt"});

  const std::int64_t itemCount = F::number(*head.result, "ItemCount");
  // Examples: a success with one guide and ItemCount 1 passes, and a refusal with no guides and
  // ItemCount 0 passes. A success with one guide but ItemCount 0 fails on the item count.
  if (!head.success && (!head.guides.empty() || itemCount != 0)) F::fail(Code::errorWithItems);
  if (head.success && head.guides.size() != 1) F::fail(Code::guideCardinalityInvalid);
  if (itemCount != (head.success ? 1 : 0)) F::fail(Code::itemCountMismatch, "ItemCount");

  ActionResult actionResult(head.success, std::move(head.code), std::move(head.message));
  // A refused answer returns only its result, with no records.
  if (!head.success) return ParsedDataset(std::move(actionResult));

  const DatasetRow& row = *head.guides.front();
  // The single guide must be sequence 1 and itself marked successful with Code "OK".
  if (F::number(row, "Sequence") != 1) F::fail(Code::itemSequenceInvalid, "Sequence");
  F::requireSuccessfulRow(row);
  F::requireNoValue(row, {"Message", "ItemCount"});
  const std::int64_t guideId = F::number(row, "GuideId");
  // A non-positive id is a number error, reported before the comparison with the expected id.
  if (guideId < 1) F::fail(Code::invalidNumber, "GuideId");
  if (guideId != _expectedGuideId) F::fail(Code::guideIdMismatch, "GuideId");

  GuideDetailFields fields;
  readGuideState(row, fields);
  fields.officialNumber = F::optional(row, "OfficialNumber", 100);
  fields.senderEstablishment = F::optional(row, "SenderEstablishment", 255);
  fields.senderLocality = F::optional(row, "SenderLocality", 100);
  fields.recipientEstablishment = F::optional(row, "RecipientEstablishment", 255);
  fields.recipientLocality = F::optional(row, "RecipientLocality", 100);
  fields.wasteCode = F::optional(row, "WasteCode", 128);
  fields.wasteDescription = F::optional(row, "WasteDescription", 250);
  fields.operationCode = F::optional(row, "OperationCode", 128);
  fields.operationDescription = F::optional(row, "OperationDescription", 255);
  fields.groupCode = F::optional(row, "GroupCode", 100);
  fields.groupDescription = F::optional(row, "GroupDescription", 255);
  // TransportEndedAt is parsed as a date only when present. Its 40-code-point limit is checked
  // first, and an absent or empty value leaves the field unset.
  if (F::optional(row, "TransportEndedAt", 40)) fields.transportEndedAt = F::date(row, "TransportEndedAt");

  ParsedDataset::Records records;
  records.guideDetail.emplace(std::move(fields));
  return ParsedDataset(std::move(actionResult), std::move(records));
}

}  // namespace vdl
