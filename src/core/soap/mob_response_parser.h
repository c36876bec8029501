#pragma once
// Checks the SOAP answer of a `Mob` request, extracts the dataset it carries
// (as element content or as escaped text) and hands it to a dataset parser.
// Every refusal is a MobException; each failing step leaves its (stage,
// category, code) record in the trace, with the structure paths of `Body` and
// the dataset parser's diagnostic.
//
//   MobResponseParser parser;                          // the shared DatasetParser
//   MobResponseParser guides(std::make_shared<GuideDatasetParser>(...));
//   ParsedDataset dataset = parser.parse(body, MobileAction::listStates, trace);

#include <memory>
#include <string_view>
#include <vector>

#include "core/xml/dataset_parser.h"
#include "model/common/mobile_action.h"
#include "core/xml/parsed_dataset.h"
#include "core/xml/xml_document.h"
#include "model/session/auth_diagnostic.h"

namespace vdl {

// One of the shared stateless dataset parsers (DatasetParser::shared(),
// GuideDatasetParser::shared()) as the pointer MobResponseParser holds.
std::shared_ptr<const DatasetParserContract> sharedDatasetParser(const DatasetParserContract& instance);

class MobResponseParser {
 public:
  // Over the shared DatasetParser.
  MobResponseParser();
  explicit MobResponseParser(std::shared_ptr<const DatasetParserContract> datasetParser);

  ParsedDataset parse(std::string_view body, MobileAction action, AuthDiagnostic& trace) const;
  // The same with a trace of its own, for callers that keep none.
  ParsedDataset parse(std::string_view body, MobileAction action) const;

  // At most this many paths of at most kStructureDepth names.
  static constexpr std::size_t kStructurePaths = 16;
  static constexpr std::size_t kStructureDepth = 4;

 private:
  // Size, declaration and well-formedness checks, then the parse.
  static xml::Document _document(std::string_view text, AuthDiagnostic& trace, bool dataset);
  [[noreturn]] static void _contract(AuthDiagnostic& trace,
                                     AuthDiagnosticCode code = AuthDiagnosticCode::mobSoapStructure,
                                     AuthDiagnosticStage stage = AuthDiagnosticStage::mobSoapParser);
  // A compact picture of what the service sent under `Body`.
  static std::vector<MobStructurePath> _structure(const xmlNode* body);

  std::shared_ptr<const DatasetParserContract> _datasetParser;
};

}  // namespace vdl
