/*
 * Wraps a job document in the SOAP envelope that is sent to the service. build() rejects an
 * invalid session id. _validatedJob() then accepts the job only in one exact shape: root `xml`
 * carrying only a ComId attribute, and unprefixed, text-only fields in the action's order. As a
 * last check it rebuilds the job through MobileJobBuilder. The envelope is then written by string
 * concatenation from the validated copy, so only field names, escaped text and the escaped ComId
 * reach the wire.
 */
#include "core/soap/mob_envelope_builder.h"

#include <algorithm>
#include <vector>

#include "core/soap/mob_exception.h"
#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "core/xml/mobile_job_builder.h"
#include "model/session/auth_session.h"

namespace vdl {

namespace {

// Every structural refusal is the same `contract` failure, carrying no detail of which check
// failed.
[[noreturn]] void refuseJob() { throw MobException(MobFailureKind::contract); }

void require(bool condition) {
  if (!condition) refuseJob();
}

// Both are checked, so an xmlns declaration on a field is refused like any attribute.
bool hasAnyAttribute(const xmlNode* element) {
  return xml::hasAttributes(element) || !xml::namespaceDeclarations(element).empty();
}

// Only text or CDATA inside (no element, comment or processing instruction).
bool holdsTextOnly(const xmlNode* element) {
  for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (!xml::isText(child)) return false;
  }
  return true;
}

// The child element names the action's layout allows, given which optional ones occur.
std::vector<std::string_view> layoutOf(MobileAction action, const std::vector<std::string_view>& present) {
  // The expected order is built from the names actually present, so comparing it with them checks
  // placement and presence at once: for listGuides, [Action, ContextId, DateTo, StateCode, Page,
  // PageSize] gives the layout [Action, ContextId, StateCode, DateTo, Page, PageSize] and is
  // refused.
  const auto has = [&](std::string_view name) { return std::find(present.begin(), present.end(), name) != present.end(); };
  std::vector<std::string_view> layout{"Action"};
  switch (action) {
    case MobileAction::listLerCodes:
      if (has("Search")) layout.push_back("Search");
      layout.insert(layout.end(), {"Page", "PageSize"});
      break;
    case MobileAction::listGuides:
      layout.push_back("ContextId");
      for (const std::string_view optional : {"StateCode", "DateFrom", "DateTo"}) {
        if (has(optional)) layout.push_back(optional);
      }
      layout.insert(layout.end(), {"Page", "PageSize"});
      break;
    case MobileAction::getGuide:
      layout.insert(layout.end(), {"ContextId", "GuideId"});
      break;
    // Other actions allow nothing after Action, so any further field fails the comparison.
    default:
      break;
  }
  return layout;
}

void appendElement(std::string& out, std::string_view name, std::string_view escapedContent) {
  out.append("<").append(name).append(">").append(escapedContent).append("</").append(name).append(">");
}

}  // namespace

// Function-local static, built once on first use; the language makes its initialisation
// thread-safe.
const MobEnvelopeBuilder& MobEnvelopeBuilder::shared() {
  static const MobEnvelopeBuilder instance;
  return instance;
}

xml::Document MobEnvelopeBuilder::_validatedJob(std::string_view job) const {
  try {
    // Size and declaration limits are applied before parsing.
    const xml::Document document = xml::parse(job, text::kJobLimit);
    // Nothing at the top level but the root: no XML declaration, comment or PI.
    require(document.get()->standalone == -1 && document.topLevelNodes().size() == 1);

    const xmlNode* root = document.root();
    // The root must be a plain `xml` with no namespace, matching the element that build() rewrites
    // as <xml ComId=…>.
    require(xml::qualifiedName(root) == "xml" && xml::namespaceUri(root).empty());
    const auto rootAttributes = xml::attributes(root);
    require(rootAttributes.size() == 1 && xml::namespaceDeclarations(root).empty() &&
            rootAttributes[0].prefix.empty() && rootAttributes[0].localName == "ComId");

    std::vector<const xmlNode*> fields;
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
      if (xml::isElement(child)) {
        fields.push_back(child);
      } else {
        // Any child that is not an element must be a plain text node, so a comment, processing
        // instruction or CDATA section between fields is refused.
        require(child->type == XML_TEXT_NODE);
      }
    }
    require(!xml::hasMixedText(root));
    // Action must come first because its text selects the layout.
    require(!fields.empty() && xml::qualifiedName(fields.front()) == "Action");

    std::vector<std::string_view> names;
    for (const xmlNode* field : fields) {
      require(xml::prefix(field).empty() && xml::namespaceUri(field).empty() && !hasAnyAttribute(field) &&
              holdsTextOnly(field));
      names.push_back(xml::localName(field));
    }

    // Anything this throws other than a MobException is caught below and becomes `contract`.
    const MobileAction action = mobileActionFromName(xml::textContent(fields.front()));
    // `names` holds local names in document order, so this one comparison also refuses a repeated
    // or unknown field.
    require(names == layoutOf(action, names));

    MobileJobParameters parameters;
    const auto textOf = [&](std::string_view name) -> std::optional<std::string> {
      for (const xmlNode* field : fields) {
        if (xml::localName(field) == name) return xml::textContent(field);
      }
      return std::nullopt;
    };
    const auto integerOf = [&](std::string_view name) -> std::optional<std::int64_t> {
      const auto value = textOf(name);
      if (!value) return std::nullopt;
      const auto number = text::parseInteger(*value);
      // A field that is present but not an integer refuses the job; an absent one stays unset.
      require(number.has_value());
      return static_cast<std::int64_t>(*number);
    };
    parameters.search = textOf("Search");
    parameters.contextId = textOf("ContextId");
    parameters.stateCode = textOf("StateCode");
    parameters.dateFrom = textOf("DateFrom");
    parameters.dateTo = textOf("DateTo");
    parameters.guideId = integerOf("GuideId");
    parameters.page = integerOf("Page");
    parameters.pageSize = integerOf("PageSize");
    (void)MobileJobBuilder::shared().build(action, rootAttributes[0].value, parameters);

    // The parsed document is local to this call, so the root is copied into a Document that the
    // caller owns.
    return xml::deepCopy(root);
  } catch (const MobException&) {
    // Rethrown unchanged so that a MobException keeps its own kind instead of falling into the
    // catch-all below.
    throw;
  } catch (...) {
    // Parser refusals and the job builder's invalid-argument errors alike.
    refuseJob();
  }
}

std::string MobEnvelopeBuilder::build(std::string_view job, std::string_view sessionId) const {
  // Checked before the job is parsed, so an invalid session fails as sessionMissing even when the
  // job is malformed too.
  if (!AuthSession::isValid(sessionId)) throw MobException(MobFailureKind::sessionMissing);
  const xml::Document copy = _validatedJob(job);
  const xmlNode* root = copy.root();

  std::string envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  envelope.append("<soap:Envelope xmlns:soap=\"").append(xml::escapeAttribute(soap::kEnvelopeNamespace));
  envelope.append("\"><soap:Body><Mob xmlns=\"").append(xml::escapeAttribute(soap::kServiceNamespace)).append("\">");
  appendElement(envelope, "Session", xml::escapeText(sessionId));
  // The job keeps its ComId; the empty xmlns after it keeps the job's elements
  // out of the service namespace that `job` itself is in.
  envelope.append("<job><xml ComId=\"").append(xml::escapeAttribute(*xml::attribute(root, "ComId")));
  envelope.append("\" xmlns=\"\">");
  // Fields are written in their validated order with their text escaped again; attributes and
  // namespaces of the job are not carried over.
  for (const xmlNode* field : xml::childElements(root)) {
    appendElement(envelope, xml::localName(field), xml::escapeText(xml::textContent(field)));
  }
  envelope.append("</xml></job></Mob></soap:Body></soap:Envelope>");
  return envelope;
}

}  // namespace vdl
