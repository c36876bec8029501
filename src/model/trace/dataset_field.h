#pragma once
// Record types and field names of the dataset document every `Mob` answer
// carries. Field values only serve to name the fields of a diagnostic.

#include <string_view>

namespace vdl {

enum class DatasetRecord { result, company, state, ler, operation, catalog, guide, other };

std::string_view wireName(DatasetRecord record);   // the RecordType text ("RESULT")
std::string_view valueName(DatasetRecord record);  // "result"

enum class DatasetField {
  recordType,
  functionCode,
  sequence,
  success,
  code,
  message,
  itemCount,
  operationCode,
  description,
  page,
  pageSize,
  totalRecords,
  lerCode,
  stateCode,
  isOpen,
  isFinal,
  catalogType,
  catalogCode,
  guideId,
  officialNumber,
  stateDescription,
  stateAtUtc,
  wasteCode,
  wasteDescription,
  quantity,
  senderEstablishment,
  senderLocality,
  recipientEstablishment,
  recipientLocality,
  operationDescription,
  groupCode,
  groupDescription,
  transportEndedAt,
  other,
};

std::string_view wireName(DatasetField field);   // the element name ("RecordType"; "Other")
std::string_view valueName(DatasetField field);  // "recordType"
// The field whose wire name equals the text exactly, else `other`.
DatasetField datasetFieldFromName(std::string_view name);

}  // namespace vdl
