#include "core/soap/mob_response_parser.h"

#include <functional>

#include "core/soap/mob_exception.h"
#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"

namespace vdl {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

void record(AuthDiagnostic& trace, Stage stage, Category category, Code code) {
  trace.record(stage, category, code);
}

bool isNamed(const xmlNode* element, std::string_view localName, std::string_view namespaceUri) {
  return xml::localName(element) == localName && xml::namespaceUri(element) == namespaceUri;
}

MobStructureName structureName(const xmlNode* element) {
  for (const MobStructureName name : {MobStructureName::body, MobStructureName::mobResponse,
                                      MobStructureName::mobResult, MobStructureName::message,
                                      MobStructureName::fault}) {
    if (wireName(name) == xml::localName(element)) return name;
  }
  return MobStructureName::other;
}

// Neither the dataset root nor anything inside it may be prefixed or namespaced.
// The same walk makes the dataset read as if written out alone: without the
// empty xmlns that kept it out of the service namespace. Nothing in it refers
// to those declarations (its elements are in no namespace), so they are
// removed in place rather than from a copy that would be written out and
// parsed again. A dataset that is not plain is refused, never read.
bool takePlainDataset(xmlNode* root) {
  if (xml::qualifiedName(root) != "Message") return false;
  bool plain = true;
  std::vector<const xmlNode*> declaring;  // nearly always the root alone
  xml::forEachElement(root, [&](const xmlNode* element) {
    if (!xml::prefix(element).empty() || !xml::namespaceUri(element).empty()) plain = false;
    if (element->nsDef != nullptr) declaring.push_back(element);
  });
  if (!plain) return false;
  // Removed once every name was read, as a declaration is shared by the
  // elements below it.
  for (const xmlNode* element : declaring)
    xml::removeOwnEmptyDefaultNamespaceDeclarations(const_cast<xmlNode*>(element));
  return true;
}

}  // namespace

std::shared_ptr<const DatasetParserContract> sharedDatasetParser(const DatasetParserContract& instance) {
  // The instance lives for the whole program; the pointer owns nothing.
  return std::shared_ptr<const DatasetParserContract>(&instance, [](const DatasetParserContract*) {});
}

MobResponseParser::MobResponseParser() : _datasetParser(sharedDatasetParser(DatasetParser::shared())) {}

MobResponseParser::MobResponseParser(std::shared_ptr<const DatasetParserContract> datasetParser)
    : _datasetParser(std::move(datasetParser)) {}

void MobResponseParser::_contract(AuthDiagnostic& trace, AuthDiagnosticCode code, AuthDiagnosticStage stage) {
  record(trace, stage, Category::contract, code);
  throw MobException(MobFailureKind::contract);
}

xml::Document MobResponseParser::_document(std::string_view text, AuthDiagnostic& trace, bool dataset) {
  const Stage stage = dataset ? Stage::datasetParser : Stage::mobSoapParser;
  try {
    return xml::parse(text, text::kDocumentLimit);
  } catch (const xml::ParseError& error) {
    switch (error.kind()) {
      case xml::ParseFailure::tooLarge: _contract(trace, Code::mobResponseLimit, stage);
      case xml::ParseFailure::declaration: _contract(trace, Code::mobDtd, stage);
      case xml::ParseFailure::syntax: break;
    }
    // Well-formed elements side by side are a structure fault, not broken XML.
    if (xml::hasSeveralRootElements(text))
      _contract(trace, dataset ? Code::mobDatasetContract : Code::mobSoapStructure, stage);
    record(trace, stage, Category::xml, dataset ? Code::mobDatasetXml : Code::mobSoapXml);
    throw MobException(MobFailureKind::xml);
  }
}

std::vector<MobStructurePath> MobResponseParser::_structure(const xmlNode* body) {
  std::vector<MobStructurePath> paths;
  const std::function<void(const xmlNode*, const MobStructurePath&)> visit = [&](const xmlNode* element,
                                                                                  const MobStructurePath& prefix) {
    if (paths.size() >= kStructurePaths) return;
    MobStructurePath path = prefix;
    path.push_back(structureName(element));
    if (path.size() != kStructureDepth && xml::hasChildElement(element)) {
      int visited = 0;
      for (const xmlNode* child = element->children; child != nullptr && visited < 2; child = child->next) {
        if (!xml::isElement(child)) continue;
        visit(child, path);
        ++visited;
      }
    } else {
      paths.push_back(std::move(path));
    }
  };
  visit(body, {});
  return paths;
}

ParsedDataset MobResponseParser::parse(std::string_view body, MobileAction action) const {
  AuthDiagnostic trace;
  return parse(body, action, trace);
}

ParsedDataset MobResponseParser::parse(std::string_view body, MobileAction action, AuthDiagnostic& trace) const {
  trace.enter(Stage::mobSoapParser);
  // Not const: the dataset is handed on in place, without its empty xmlns.
  xml::Document soap = _document(body, trace, false);

  // Envelope: one Body, at most one Header, nothing else.
  const xmlNode* envelope = soap.root();
  if (!isNamed(envelope, "Envelope", soap::kEnvelopeNamespace) || xml::hasMixedText(envelope)) _contract(trace);
  const xmlNode* soapBody = nullptr;
  int headers = 0;
  for (const xmlNode* child : xml::childElements(envelope)) {
    if (isNamed(child, "Body", soap::kEnvelopeNamespace) && soapBody == nullptr) {
      soapBody = child;
    } else if (isNamed(child, "Header", soap::kEnvelopeNamespace) && headers == 0) {
      ++headers;
    } else {
      _contract(trace);
    }
  }
  if (soapBody == nullptr) _contract(trace);
  trace.recordMobStructure(_structure(soapBody));

  // Body: a fault, or the operation's response.
  const auto bodyChildren = xml::childElements(soapBody);
  if (xml::hasMixedText(soapBody) || bodyChildren.size() != 1) _contract(trace);
  if (isNamed(bodyChildren[0], "Fault", soap::kEnvelopeNamespace)) {
    record(trace, Stage::mobSoapParser, Category::soapFault, Code::mobSoapFault);
    throw MobException(MobFailureKind::soapFault);
  }
  const xmlNode* response = bodyChildren[0];
  if (!isNamed(response, "MobResponse", soap::kServiceNamespace)) _contract(trace);

  if (xml::hasMixedText(response)) _contract(trace);
  const auto responseChildren = xml::childElements(response);
  if (responseChildren.size() != 1 || !isNamed(responseChildren[0], "MobResult", soap::kServiceNamespace)) {
    _contract(trace, Code::mobResultMissing);
  }

  // MobResult: the dataset as one child element, or as escaped text.
  const xmlNode* result = responseChildren[0];
  std::optional<xml::Document> escaped;
  xmlNode* datasetRoot = nullptr;
  if (xml::hasChildElement(result)) {
    if (xml::childElements(result).size() > 1 || xml::hasMixedText(result)) _contract(trace, Code::mobResultStructure);
    for (xmlNode* child = result->children; datasetRoot == nullptr; child = child->next)
      if (xml::isElement(child)) datasetRoot = child;
  } else {
    const std::string content = xml::textContent(result);
    const std::string_view trimmed = text::trim(content);
    if (trimmed.empty()) _contract(trace, Code::mobResultMissing);
    escaped.emplace(_document(trimmed, trace, true));
    datasetRoot = escaped->root();
  }
  if (!takePlainDataset(datasetRoot)) _contract(trace, Code::mobDatasetContract, Stage::datasetParser);

  trace.enter(Stage::datasetParser);
  try {
    ParsedDataset dataset = _datasetParser->parseElement(datasetRoot, action);
    record(trace, Stage::datasetParser, Category::success, Code::mobDatasetOk);
    return dataset;
  } catch (const DatasetParseException& error) {
    const bool xmlError = error.error() == DatasetParseError::xml;
    record(trace, Stage::datasetParser, xmlError ? Category::xml : Category::contract,
           xmlError ? Code::mobDatasetXml : Code::mobDatasetContract);
    if (error.diagnostic()) trace.recordDatasetDiagnostic(*error.diagnostic());
    throw MobException(xmlError ? MobFailureKind::xml : MobFailureKind::contract);
  } catch (...) {
    record(trace, Stage::datasetParser, Category::unexpected, Code::mobUnexpected);
    throw MobException(MobFailureKind::unexpected);
  }
}

}  // namespace vdl
