/*
 * Parses and strictly checks an incoming SOAP request into a `SoapRequest`. `parseDocument`
 * filters the raw body by size, encoding and declarations before libxml2 parses it.
 * `operationElement` walks Envelope and Body down to the single operation element. `readAccess` or
 * `readMob` and `readJob` then check each child element and field and fill the request. Every
 * problem throws `RequestError`, which the server turns into a soap:Client fault.
 */
#include "soap_request.h"

#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <set>
#include <vector>

#include "civil_time.h"
#include "text_shape.h"

namespace vdl::sandbox {

namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// libxml2 stores names as unsigned UTF-8 bytes; the view borrows them and is only valid while the
// document lives.
std::string_view localName(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::string_view namespaceOf(const xmlNode* node) {
  // An element with no namespace gives an empty view, which is how "no namespace" is checked
  // further on.
  return node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : "";
}

bool isNamed(const xmlNode* node, std::string_view ns, std::string_view name) {
  return node && node->type == XML_ELEMENT_NODE && namespaceOf(node) == ns && localName(node) == name;
}

std::vector<const xmlNode*> elementChildren(const xmlNode* node) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) out.push_back(child);
  }
  return out;
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void requireNoText(const xmlNode* node) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    // Whitespace between elements is allowed; any other text or CDATA directly inside a structural
    // element is refused.
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content &&
        !isBlank(reinterpret_cast<const char*>(child->content))) {
      throw RequestError(std::string("unexpected text inside ") + std::string(localName(node)));
    }
  }
}

// Text and CDATA of a leaf element; an element inside it is refused.
std::string leafText(const xmlNode* node) {
  std::string out;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      throw RequestError(std::string("element ") + std::string(localName(node)) + " must hold text only");
    }
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
      // Text and CDATA pieces are joined in document order; comments and processing instructions
      // are skipped.
      out += reinterpret_cast<const char*>(child->content);
    }
  }
  return out;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  // Only spaces, tabs, CR and LF are trimmed; other Unicode spaces are kept.
  return std::string(text.substr(first, last - first + 1));
}

DocPtr parseDocument(std::string_view body) {
  // The size and UTF-8 checks run on the raw bytes before any parsing, so oversized or badly
  // encoded input never reaches libxml2.
  if (body.size() > kRequestLimit) throw RequestError("the request is too large");
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
    throw RequestError("the request is not valid UTF-8");
  }
  // Declarations are refused before parsing, so entity expansion cannot happen. The `intSubset`
  // check below also refuses any DOCTYPE that the text scan let through.
  if (holdsDeclaration(body)) {
    throw RequestError("document type and entity declarations are not accepted");
  }
  // NONET blocks network fetches. The NOERROR and NOWARNING flags keep libxml2 from printing
  // diagnostics for hostile input; failure shows up as a null document.
  DocPtr doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml", "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc || !xmlDocGetRootElement(doc.get()) || doc->intSubset) throw RequestError("the request is not well-formed XML");
  return doc;
}

const xmlNode* operationElement(const xmlDoc* doc) {
  const xmlNode* envelope = xmlDocGetRootElement(const_cast<xmlDoc*>(doc));
  if (!isNamed(envelope, kEnvelopeNamespace, "Envelope")) throw RequestError("the root must be a SOAP 1.1 Envelope");
  requireNoText(envelope);
  const xmlNode* body = nullptr;
  for (const xmlNode* child : elementChildren(envelope)) {
    // Any number of Header elements is allowed and ignored. A second Body is neither the first
    // Body nor a Header, so it is refused as unexpected.
    if (isNamed(child, kEnvelopeNamespace, "Body") && !body) {
      body = child;
    } else if (!isNamed(child, kEnvelopeNamespace, "Header")) {
      throw RequestError("the Envelope holds an unexpected element");
    }
  }
  if (!body) throw RequestError("the Envelope has no Body");
  requireNoText(body);
  const auto operations = elementChildren(body);
  // Whitespace in the Body was already allowed, so this counts only elements. An empty Body and a
  // Body holding two operations are both refused.
  if (operations.size() != 1) throw RequestError("the Body must hold exactly one operation");
  return operations.front();
}

// The named children of an operation element, each at most once, in the service namespace.
const xmlNode* serviceChild(const xmlNode* parent, std::string_view name) {
  const xmlNode* found = nullptr;
  for (const xmlNode* child : elementChildren(parent)) {
    // Children are matched by local name first, so a right name in the wrong namespace gets its
    // own message instead of "missing".
    if (localName(child) != name) continue;
    if (namespaceOf(child) != kServiceNamespace) throw RequestError(std::string(name) + " is in the wrong namespace");
    if (found) throw RequestError(std::string(name) + " appears twice");
    found = child;
  }
  if (!found) throw RequestError(std::string(name) + " is missing");
  return found;
}

AccessRequest readAccess(const xmlNode* access) {
  requireNoText(access);
  // Unknown names are refused first; `serviceChild` then checks namespace, repeats and presence
  // for each of the three names.
  for (const xmlNode* child : elementChildren(access)) {
    const std::string_view name = localName(child);
    if (name != "Username" && name != "Password" && name != "CelularId") {
      throw RequestError("Access holds an unexpected element");
    }
  }
  AccessRequest request;
  // The password is kept exactly as sent, while the user name and the cellular id are trimmed. An
  // empty user name passes here; an empty cellular id does not.
  request.username = trimmed(leafText(serviceChild(access, "Username")));
  request.password = leafText(serviceChild(access, "Password"));
  request.cellularId = trimmed(leafText(serviceChild(access, "CelularId")));
  if (request.cellularId.empty()) throw RequestError("CelularId is empty");
  return request;
}

std::int64_t readInteger(const std::string& text, const char* name, std::int64_t min, std::int64_t max) {
  // Only digit strings accepted by `isDigits` reach `stoll`, so signs, spaces and letters are
  // refused before conversion.
  if (!isDigits(text, 18)) throw RequestError(std::string(name) + " must be a whole number");
  const std::int64_t value = std::stoll(text);
  if (value < min || value > max) throw RequestError(std::string(name) + " is out of range");
  return value;
}

struct JobLayout {
  std::set<std::string_view> required;
  std::set<std::string_view> optional;
};

JobLayout layoutOf(MobAction action) {
  switch (action) {
    // Fields beyond Action allowed per action; for actions not listed here, any field after Action
    // is refused.
    case MobAction::listLerCodes: return {{"Page", "PageSize"}, {"Search"}};
    case MobAction::listGuides: return {{"ContextId", "Page", "PageSize"}, {"StateCode", "DateFrom", "DateTo"}};
    case MobAction::getGuide: return {{"ContextId", "GuideId"}, {}};
    default: return {{}, {}};
  }
}

void checkDate(const std::string& value, const char* name) {
  const auto days = parseIsoDate(value);
  // The lower bound is a string comparison, which works because ISO dates in YYYY-MM-DD form sort
  // as text in date order.
  if (!days || value < "1753-01-01") throw RequestError(std::string(name) + " is not a valid date");
}

MobJob readJob(const xmlNode* jobElement) {
  requireNoText(jobElement);
  const auto roots = elementChildren(jobElement);
  if (roots.size() != 1 || localName(roots.front()) != "xml" || !namespaceOf(roots.front()).empty()) {
    throw RequestError("job must hold one xml element in no namespace");
  }
  const xmlNode* root = roots.front();
  requireNoText(root);
  MobJob job;
  bool hasComId = false;
  for (const xmlAttr* attribute = root->properties; attribute; attribute = attribute->next) {
    // ComId is the only attribute allowed, and it must have no namespace.
    if (std::string_view(reinterpret_cast<const char*>(attribute->name)) != "ComId" || attribute->ns) {
      throw RequestError("the job carries an unexpected attribute");
    }
    // `xmlNodeGetContent` returns a copy the caller owns, so it is freed right after being copied
    // into the string.
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    job.comId = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    hasComId = true;
  }
  // A ComId made only of whitespace counts as missing, but the value is stored untrimmed.
  if (!hasComId || trimmed(job.comId).empty()) throw RequestError("the job has no ComId");

  const auto fields = elementChildren(root);
  // Action must be the first field, and every later field is checked against the layout for that
  // action.
  if (fields.empty() || localName(fields.front()) != "Action") throw RequestError("the job must start with Action");
  const auto action = mobActionFromName(leafText(fields.front()));
  if (!action) throw RequestError("unknown action");
  job.action = *action;
  const JobLayout layout = layoutOf(job.action);
  std::set<std::string_view> seen;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string_view name = localName(fields[i]);
    if (!namespaceOf(fields[i]).empty() || fields[i]->properties) throw RequestError("job fields take no namespace or attributes");
    if (!layout.required.count(name) && !layout.optional.count(name)) {
      throw RequestError("field " + std::string(name) + " is not available for this action");
    }
    if (!seen.insert(name).second) throw RequestError("field " + std::string(name) + " appears twice");
    const std::string value = leafText(fields[i]);
    // Limits depend on the action. For listGuides, Page goes up to INT32_MAX and PageSize up to
    // 100; otherwise Page goes up to 1000000 and PageSize up to 200.
    const bool guides = job.action == MobAction::listGuides;
    if (name == "Search") job.search = trimmed(value);
    if (name == "ContextId") job.contextId = value;
    if (name == "StateCode") job.stateCode = value;
    if (name == "DateFrom") job.dateFrom = value;
    if (name == "DateTo") job.dateTo = value;
    if (name == "Page") job.page = readInteger(value, "Page", 1, guides ? INT32_MAX : 1000000);
    if (name == "PageSize") job.pageSize = readInteger(value, "PageSize", 1, guides ? 100 : 200);
    if (name == "GuideId") job.guideId = readInteger(value, "GuideId", 1, INT64_MAX);
  }
  // Required fields are checked only after the loop, so the order of the fields after Action does
  // not matter.
  for (std::string_view name : layout.required) {
    if (!seen.count(name)) throw RequestError("field " + std::string(name) + " is missing");
  }
  if (job.contextId && !isUuid(*job.contextId)) throw RequestError("ContextId is not a UUID");
  // The Search limit counts UTF-8 characters, not bytes, and applies to the trimmed value.
  if (job.search && g_utf8_strlen(job.search->c_str(), -1) > 200) throw RequestError("Search is too long");
  if (job.stateCode) {
    const std::string code = trimmed(*job.stateCode);
    // StateCode must be non-empty once trimmed and at most two characters as sent; the trimmed
    // value is what gets stored.
    if (code.empty() || g_utf8_strlen(job.stateCode->c_str(), -1) > 2) throw RequestError("StateCode is invalid");
    job.stateCode = code;
  }
  if (job.dateFrom) checkDate(*job.dateFrom, "DateFrom");
  if (job.dateTo) checkDate(*job.dateTo, "DateTo");
  // Like the lower bound, this check compares the two dates as ISO text.
  if (job.dateFrom && job.dateTo && *job.dateFrom > *job.dateTo) throw RequestError("DateFrom is after DateTo");
  return job;
}

MobRequest readMob(const xmlNode* mob) {
  requireNoText(mob);
  for (const xmlNode* child : elementChildren(mob)) {
    if (localName(child) != "Session" && localName(child) != "job") throw RequestError("Mob holds an unexpected element");
  }
  MobRequest request;
  // The session identifier is trimmed; its case is left alone, because `SessionRegistry::use`
  // ignores letter case.
  request.session = trimmed(leafText(serviceChild(mob, "Session")));
  request.job = readJob(serviceChild(mob, "job"));
  return request;
}

}  // namespace

SoapRequest parseSoapRequest(std::string_view body) {
  // The document pointer owns the tree until the function returns, and every node read below
  // points into it. The values returned are copied strings, so nothing in the result refers to the
  // freed tree.
  const DocPtr doc = parseDocument(body);
  const xmlNode* operation = operationElement(doc.get());
  if (isNamed(operation, kServiceNamespace, "Access")) return {Operation::access, readAccess(operation)};
  if (isNamed(operation, kServiceNamespace, "Mob")) return {Operation::mob, readMob(operation)};
  // An operation element is refused unless it is Access or Mob in the service namespace.
  throw RequestError("unknown operation");
}

}  // namespace vdl::sandbox
