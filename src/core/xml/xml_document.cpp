#include "core/xml/xml_document.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <climits>

#include "model/text/text_rules.h"

namespace vdl::xml {
namespace {

std::string_view view(const xmlChar* text) noexcept {
  return text == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(text));
}

const char* message(ParseFailure kind) {
  switch (kind) {
    case ParseFailure::tooLarge:
      return "XML text above its size limit";
    case ParseFailure::declaration:
      return "XML text holds a document type or entity declaration";
    case ParseFailure::syntax:
      break;
  }
  return "XML text is not well-formed";
}

void appendText(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (isText(child)) {
      out += view(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      appendText(child, out);  // depth is bounded by the parser's nesting limit
    }
  }
}

std::string escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const std::string_view entity = entityFor(c, attribute);
    if (entity.empty()) {
      out.push_back(c);
    } else {
      out += entity;
    }
  }
  return out;
}

constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

using ContextPtr = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;

ContextPtr newContext() {
  ContextPtr context(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!context) throw std::bad_alloc();
  return context;
}

bool isXmlSpace(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// The content after a complete first root: elements, comments, processing
// instructions and XML white space only, at least one element, all well-formed.
bool areFurtherRoots(std::string_view rest) {
  std::string wrapped = "<r>";
  wrapped.append(rest);
  wrapped.append("</r>");
  const ContextPtr context = newContext();
  const DocPtr doc(xmlCtxtReadMemory(context.get(), wrapped.data(), static_cast<int>(wrapped.size()), nullptr,
                                     "UTF-8", kParseOptions));
  if (!doc || !context->wellFormed || !context->nsWellFormed) return false;
  int elements = 0;
  for (const xmlNode* child = xmlDocGetRootElement(doc.get())->children; child != nullptr; child = child->next) {
    switch (child->type) {
      case XML_ELEMENT_NODE: ++elements; break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE: break;
      case XML_TEXT_NODE:
        if (!isXmlSpace(view(child->content))) return false;
        break;
      default: return false;  // CDATA or an entity reference: not allowed outside the root
    }
  }
  return elements > 0;
}

// A refusal of a text within the byte limit: "too large" when its UTF-16 count
// is above the limit all the same (possible only for malformed UTF-8).
[[noreturn]] void refuse(std::string_view text, std::size_t limit, ParseFailure kind) {
  throw ParseError(text::withinLimit(text, limit) ? kind : ParseFailure::tooLarge);
}

}  // namespace

void DocFree::operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
void NodeFree::operator()(xmlNode* node) const noexcept { xmlFreeNode(node); }
void BufferFree::operator()(xmlBuffer* buffer) const noexcept { xmlBufferFree(buffer); }
void XmlCharFree::operator()(xmlChar* text) const noexcept { xmlFree(text); }

Document::Document(DocPtr doc) : _doc(std::move(doc)) {
  if (!_doc || xmlDocGetRootElement(_doc.get()) == nullptr)
    throw ParseError(ParseFailure::syntax);
}

xmlNode* Document::root() const noexcept { return xmlDocGetRootElement(_doc.get()); }

std::vector<const xmlNode*> Document::topLevelNodes() const {
  std::vector<const xmlNode*> nodes;
  for (const xmlNode* n = _doc->children; n != nullptr; n = n->next) nodes.push_back(n);
  return nodes;
}

ParseError::ParseError(ParseFailure kind) : std::runtime_error(message(kind)), _kind(kind) {}

Document parse(std::string_view text, std::size_t limit) {
  // The limit holds in bytes and in UTF-16 units. Well-formed UTF-8 never has
  // more units than bytes, so the units are counted only for a text the parser
  // could refuse (malformed UTF-8, where the count is an estimate that may
  // exceed the bytes): a refusal reads as before, "too large" first, and an
  // accepted text is not scanned once more for the count.
  if (text.size() > limit || text.size() > static_cast<std::size_t>(INT_MAX)) throw ParseError(ParseFailure::tooLarge);
  if (text::containsDeclaration(text)) refuse(text, limit, ParseFailure::declaration);
  // No XML_PARSE_NOENT and no DTD options: entities stay unsubstituted and
  // nothing external is ever loaded. The text is already Unicode, so any
  // encoding named in its declaration is ignored.
  const ContextPtr context = newContext();
  DocPtr doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr,
                               "UTF-8", kParseOptions));
  // An undeclared prefix leaves a document that is well-formed XML but not
  // namespace-well-formed; its names could not be resolved, so it is refused.
  if (!doc || !context->wellFormed || !context->nsWellFormed ||
      xmlDocGetRootElement(doc.get()) == nullptr)
    refuse(text, limit, ParseFailure::syntax);
  return Document(std::move(doc));
}

bool hasSeveralRootElements(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const ContextPtr context = newContext();
  const DocPtr doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr,
                                     "UTF-8", kParseOptions));
  // The first fatal error is kept: "extra content" comes only after a complete,
  // well-formed first root, and the input then stops where that content starts.
  if (doc || context->errNo != XML_ERR_DOCUMENT_END || !context->nsWellFormed || context->input == nullptr)
    return false;
  // Bytes already dropped from the input buffer while parsing count too.
  const auto offset = static_cast<std::size_t>(context->input->consumed) +
                      static_cast<std::size_t>(context->input->cur - context->input->base);
  if (offset == 0 || offset >= text.size()) return false;
  return areFurtherRoots(text.substr(offset));
}

bool isElement(const xmlNode* node) noexcept { return node->type == XML_ELEMENT_NODE; }

bool isText(const xmlNode* node) noexcept {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

std::string_view localName(const xmlNode* node) noexcept { return view(node->name); }

std::string_view prefix(const xmlNode* node) noexcept {
  return node->ns == nullptr ? std::string_view{} : view(node->ns->prefix);
}

std::string_view namespaceUri(const xmlNode* node) noexcept {
  return node->ns == nullptr ? std::string_view{} : view(node->ns->href);
}

std::string qualifiedName(const xmlNode* node) {
  const std::string_view p = prefix(node);
  std::string name;
  if (!p.empty()) {
    name.append(p);
    name.push_back(':');
  }
  name.append(localName(node));
  return name;
}

std::vector<const xmlNode*> childElements(const xmlNode* node) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (isElement(child)) out.push_back(child);
  return out;
}

std::vector<const xmlNode*> childElements(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (isElement(child) && localName(child) == name) out.push_back(child);
  return out;
}

bool hasChildElement(const xmlNode* node) noexcept {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (isElement(child)) return true;
  return false;
}

std::string_view nodeText(const xmlNode* node) noexcept {
  return isText(node) ? view(node->content) : std::string_view{};
}

std::string textContent(const xmlNode* node) {
  std::string out;
  appendText(node, out);
  return out;
}

bool hasMixedText(const xmlNode* node) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (isText(child) && !text::isBlank(nodeText(child))) return true;
  return false;
}

void forEachElement(const xmlNode* node, const std::function<void(const xmlNode*)>& visit) {
  const xmlNode* current = node;
  while (current != nullptr) {
    if (isElement(current)) visit(current);
    // Descend into elements only; then the next sibling, climbing back up as needed.
    if (isElement(current) && current->children != nullptr) {
      current = current->children;
      continue;
    }
    while (current != node && current->next == nullptr) current = current->parent;
    if (current == node) break;
    current = current->next;
  }
}

std::vector<Attribute> attributes(const xmlNode* node) {
  std::vector<Attribute> out;
  if (!isElement(node)) return out;
  for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
    XmlCharPtr value(xmlNodeListGetString(node->doc, a->children, 1));
    out.push_back(Attribute{
        a->ns == nullptr ? std::string_view{} : view(a->ns->prefix),
        view(a->name),
        a->ns == nullptr ? std::string_view{} : view(a->ns->href),
        std::string(view(value.get())),
    });
  }
  return out;
}

bool hasAttributes(const xmlNode* node) noexcept {
  return isElement(node) && (node->properties != nullptr || node->nsDef != nullptr);
}

std::optional<std::string> attribute(const xmlNode* node, std::string_view name) {
  for (Attribute& a : attributes(node)) {
    std::string qualified = a.prefix.empty() ? std::string() : std::string(a.prefix) + ":";
    qualified.append(a.localName);
    if (qualified == name) return std::move(a.value);
  }
  return std::nullopt;
}

std::vector<NamespaceDeclaration> namespaceDeclarations(const xmlNode* node) {
  std::vector<NamespaceDeclaration> out;
  if (!isElement(node)) return out;
  for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
    out.push_back(NamespaceDeclaration{view(ns->prefix), view(ns->href)});
  return out;
}

std::string serialize(const xmlNode* node) {
  BufferPtr buffer(xmlBufferCreate());
  if (!buffer) throw std::bad_alloc();
  if (xmlNodeDump(buffer.get(), node->doc, const_cast<xmlNode*>(node), 0, 0) < 0)
    throw std::runtime_error("XML serialisation failed");
  return std::string(view(xmlBufferContent(buffer.get())));
}

Document deepCopy(const xmlNode* node) {
  DocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!doc) throw std::bad_alloc();
  NodePtr copy(xmlDocCopyNode(const_cast<xmlNode*>(node), doc.get(), 1));
  if (!copy) throw std::bad_alloc();
  xmlDocSetRootElement(doc.get(), copy.release());
  xmlReconciliateNs(doc.get(), xmlDocGetRootElement(doc.get()));
  return Document(std::move(doc));
}

void removeOwnEmptyDefaultNamespaceDeclarations(xmlNode* element) {
  xmlNs** link = &element->nsDef;
  while (*link != nullptr) {
    xmlNs* ns = *link;
    if (ns->prefix == nullptr && view(ns->href).empty() && element->ns != ns) {
      *link = ns->next;
      ns->next = nullptr;
      xmlFreeNs(ns);
    } else {
      link = &ns->next;
    }
  }
}

std::string_view entityFor(char c, bool attribute) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\r': return "&#xD;";  // would otherwise be read back as a line feed
    // In attribute values quotes end the value, and other white space than a
    // space would be normalised away when read back.
    case '"': return attribute ? "&quot;" : "";
    case '\t': return attribute ? "&#x9;" : "";
    case '\n': return attribute ? "&#xA;" : "";
    default: return "";
  }
}

std::string escapeText(std::string_view text) { return escape(text, /*attribute=*/false); }

std::string escapeAttribute(std::string_view text) { return escape(text, /*attribute=*/true); }

}  // namespace vdl::xml
