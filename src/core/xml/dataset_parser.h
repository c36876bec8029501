#pragma once
// The strict reader of the dataset every `Mob` answer carries.
//
// Usage:
//   const vdl::DatasetParserContract& parser = vdl::DatasetParser::shared();
//   vdl::ParsedDataset dataset = parser.parse(text, vdl::MobileAction::listStates);
//     // throws vdl::DatasetParseException naming the first broken rule

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/trace/dataset_diagnostic.h"
#include "core/xml/dataset_reader.h"
#include "model/common/mobile_action.h"
#include "core/xml/parsed_dataset.h"

namespace vdl {

// What the response parser calls without knowing which parser it holds.
class DatasetParserContract {
 public:
  virtual ~DatasetParserContract() = default;
  // The accepted dataset, or DatasetParseException at the first broken rule.
  virtual ParsedDataset parse(std::string_view text, MobileAction action) const = 0;
  // The same rules applied to a dataset root that is already parsed, read as if
  // it had been written out alone and handed to `parse` (so neither the size
  // limit nor what lies beside the root is examined: the enclosing answer was
  // checked for both). Spares the response parser a second XML parse. This
  // default writes the element out and calls `parse`.
  virtual ParsedDataset parseElement(const xmlNode* root, MobileAction action) const;
};

// The parser of every action except the two guide actions. Stateless.
class DatasetParser : public DatasetParserContract {
 public:
  static const DatasetParser& shared();

  ParsedDataset parse(std::string_view text, MobileAction action) const override;
  ParsedDataset parseElement(const xmlNode* root, MobileAction action) const override;

 private:
  // Field readers; every failure goes through _contract.
  static std::optional<std::string> _optional(const DatasetRow& row, std::string_view name);
  static std::string _required(const DatasetRow& row, std::string_view name);
  static std::optional<std::int64_t> _integer(const DatasetRow& row, std::string_view name,
                                              bool optional = false);
  static bool _boolean(const DatasetRow& row, std::string_view name);
  // Validates a date-time field; returns whether a value was present.
  static bool _date(const DatasetRow& row, std::string_view name, bool required = false);
  [[noreturn]] static void _missing(const DatasetRow& row, std::string_view name);
  [[noreturn]] static void _contract(DatasetDiagnosticCode code,
                                     std::initializer_list<DatasetField> fields = {});

  // The steps of parseElement, in the order it runs them.
  static const DatasetRow& _result(const std::vector<DatasetRow>& rows);
  static void _checkAuthorizedResult(const xmlNode* root, const DatasetRow& result, bool success,
                                     const std::string& resultCode, bool hasSequence);
  static ParsedDataset::Records _readItems(const std::vector<const DatasetRow*>& items, MobileAction action);
  static AuthorizedContextPtr _authorizedContext(const DatasetRow& row, std::int64_t sequence,
                                                 const std::string& itemCode,
                                                 std::unordered_set<std::string>& contextIds);
  static SessionValidation _sessionValidation(const DatasetRow& result, bool success);
  static CatalogPagination _lerPagination(const DatasetRow& result, bool success, std::int64_t itemCount,
                                          std::vector<LerCode>& codes);
  static void _checkAuthorizedSequences(std::vector<AuthorizedContextPtr>& contexts);
};

}  // namespace vdl
