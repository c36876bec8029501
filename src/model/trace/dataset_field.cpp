/*
 * Gives each dataset record type and field its wire text and value name, and turns a wire element
 * name back into a field. The name lookups index the tables by enumerator value, while the reverse
 * lookup walks the field table through fromWire. Unknown names fall back to other, whose own wire
 * text is Other.
 */
#include "model/trace/dataset_field.h"

#include <array>

namespace vdl {
namespace {

// One table row: the enumerator, its text in the dataset document and its camel-case name.
template <typename E>
struct Names {
  E value;
  std::string_view wire;
  std::string_view name;
};

// Linear scan that returns the first row whose wire text matches byte for byte, letter case
// included; with no match it returns fallback.
template <typename E, std::size_t N>
E fromWire(const std::array<Names<E>, N>& table, std::string_view wire, E fallback) {
  for (const auto& entry : table)
    if (entry.wire == wire) return entry.value;
  return fallback;
}

// Row i must describe enumerator i, because wireName and valueName index the array directly; the
// size 8 matches the enum's eight members.
constexpr std::array<Names<DatasetRecord>, 8> kRecords{{
    {DatasetRecord::result, "RESULT", "result"},
    {DatasetRecord::company, "COMPANY", "company"},
    {DatasetRecord::state, "STATE", "state"},
    {DatasetRecord::ler, "LER", "ler"},
    {DatasetRecord::operation, "OPERATION", "operation"},
    {DatasetRecord::catalog, "CATALOG", "catalog"},
    {DatasetRecord::guide, "GUIDE", "guide"},
    {DatasetRecord::other, "Other", "other"},
}};

// Follows the same ordering rule as kRecords for all 34 fields, with other last and its wire text
// Other.
constexpr std::array<Names<DatasetField>, 34> kFields{{
    {DatasetField::recordType, "RecordType", "recordType"},
    {DatasetField::functionCode, "FunctionCode", "functionCode"},
    {DatasetField::sequence, "Sequence", "sequence"},
    {DatasetField::success, "Success", "success"},
    {DatasetField::code, "Code", "code"},
    {DatasetField::message, "Message", "message"},
    {DatasetField::itemCount, "ItemCount", "itemCount"},
    {DatasetField::operationCode, "OperationCode", "operationCode"},
    {DatasetField::description, "Description", "description"},
    {DatasetField::page, "Page", "page"},
    {DatasetField::pageSize, "PageSize", "pageSize"},
    {DatasetField::totalRecords, "TotalRecords", "totalRecords"},
    {DatasetField::lerCode, "LerCode", "lerCode"},
    {DatasetField::stateCode, "StateCode", "stateCode"},
    {DatasetField::isOpen, "IsOpen", "isOpen"},
    {DatasetField::isFinal, "IsFinal", "isFinal"},
    {DatasetField::catalogType, "CatalogType", "catalogType"},
    {DatasetField::catalogCode, "CatalogCode", "catalogCode"},
    {DatasetField::guideId, "GuideId", "guideId"},
    {DatasetField::officialNumber, "OfficialNumber", "officialNumber"},
    {DatasetField::stateDescription, "StateDescription", "stateDescription"},
    {DatasetField::stateAtUtc, "StateAtUtc", "stateAtUtc"},
    {DatasetField::wasteCode, "WasteCode", "wasteCode"},
    {DatasetField::wasteDescription, "WasteDescription", "wasteDescription"},
    {DatasetField::quantity, "Quantity", "quantity"},
    {DatasetField::senderEstablishment, "SenderEstablishment", "senderEstablishment"},
    {DatasetField::senderLocality, "SenderLocality", "senderLocality"},
    {DatasetField::recipientEstablishment, "RecipientEstablishment", "recipientEstablishment"},
    {DatasetField::recipientLocality, "RecipientLocality", "recipientLocality"},
    {DatasetField::operationDescription, "OperationDescription", "operationDescription"},
    {DatasetField::groupCode, "GroupCode", "groupCode"},
    {DatasetField::groupDescription, "GroupDescription", "groupDescription"},
    {DatasetField::transportEndedAt, "TransportEndedAt", "transportEndedAt"},
    {DatasetField::other, "Other", "other"},
}};

}  // namespace

std::string_view wireName(DatasetRecord record) { return kRecords[static_cast<std::size_t>(record)].wire; }
std::string_view valueName(DatasetRecord record) { return kRecords[static_cast<std::size_t>(record)].name; }

// No bounds check is made, so the value must be one of the declared enumerators.
std::string_view wireName(DatasetField field) { return kFields[static_cast<std::size_t>(field)].wire; }
std::string_view valueName(DatasetField field) { return kFields[static_cast<std::size_t>(field)].name; }

// ItemCount gives itemCount, but itemcount or an unknown element gives other, just as Other itself
// does, so callers cannot tell these cases apart.
DatasetField datasetFieldFromName(std::string_view name) {
  return fromWire(kFields, name, DatasetField::other);
}

}  // namespace vdl
