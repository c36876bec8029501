#pragma once
// libxml2 behind small owners and helpers, so parsers never hold a naked
// libxml2 pointer that they must free.
//
// Usage:
//   vdl::xml::Document doc = vdl::xml::parse(text, vdl::text::kDocumentLimit);
//     // throws vdl::xml::ParseError{tooLarge | declaration | syntax}
//   const xmlNode* root = doc.root();
//   if (vdl::xml::localName(root) == "Message" && vdl::xml::namespaceUri(root).empty()) ...
//   for (const xmlNode* row : vdl::xml::childElements(root)) {
//     std::string value = vdl::xml::textContent(row);     // text + CDATA, untrimmed
//     std::optional<std::string> id = vdl::xml::attribute(row, "ComId");
//   }
//   std::string compact = vdl::xml::serialize(root);        // no indentation
//   vdl::xml::Document copy = vdl::xml::deepCopy(root);     // copy becomes copy.root()
//
// Parsing never touches the network, never loads a DTD and never substitutes
// entities; a document type or entity declaration is refused before parsing.
// Every element pointer handed out is owned by its Document and lives as long
// as it does.

#include <libxml/tree.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::xml {

struct DocFree {
  void operator()(xmlDoc* doc) const noexcept;
};
struct NodeFree {  // for nodes not linked into a document
  void operator()(xmlNode* node) const noexcept;
};
struct BufferFree {
  void operator()(xmlBuffer* buffer) const noexcept;
};
struct XmlCharFree {
  void operator()(xmlChar* text) const noexcept;
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
using NodePtr = std::unique_ptr<xmlNode, NodeFree>;
using BufferPtr = std::unique_ptr<xmlBuffer, BufferFree>;
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharFree>;

// An owned, well-formed document with a root element.
class Document {
 public:
  explicit Document(DocPtr doc);
  Document(Document&&) noexcept = default;
  Document& operator=(Document&&) noexcept = default;

  xmlDoc* get() const noexcept { return _doc.get(); }
  xmlNode* root() const noexcept;
  // The nodes beside the root at the top level (comments, processing
  // instructions, a document type node), in document order, root included.
  std::vector<const xmlNode*> topLevelNodes() const;

 private:
  DocPtr _doc;
};

enum class ParseFailure {
  tooLarge,     // above the limit in UTF-8 bytes or UTF-16 code units
  declaration,  // contains a document type or entity declaration
  syntax,       // not a well-formed XML document
};

class ParseError : public std::runtime_error {
 public:
  explicit ParseError(ParseFailure kind);
  ParseFailure kind() const noexcept { return _kind; }

 private:
  ParseFailure _kind;
};

// Refuses a text above `limit` (bytes or UTF-16 units) or holding a document
// type / entity declaration, then parses it. Namespaces are resolved; text,
// CDATA, comments and processing instructions are kept as nodes; the text is
// always read as UTF-8 whatever its declaration says.
Document parse(std::string_view text, std::size_t limit);

// True when the text is a sequence of well-formed elements at its top level
// (with comments, processing instructions and blank text between them), more
// than one: what `parse` refuses as a syntax error, told apart for the callers
// that must treat several roots as a structure fault, not as broken XML.
bool hasSeveralRootElements(std::string_view text);

// --- element helpers (all take non-null nodes) ---
bool isElement(const xmlNode* node) noexcept;
bool isText(const xmlNode* node) noexcept;  // text or CDATA
std::string_view localName(const xmlNode* node) noexcept;
std::string_view prefix(const xmlNode* node) noexcept;        // empty when none
std::string_view namespaceUri(const xmlNode* node) noexcept;  // empty when none
std::string qualifiedName(const xmlNode* node);

std::vector<const xmlNode*> childElements(const xmlNode* node);
// Child elements with this local name, in any namespace.
std::vector<const xmlNode*> childElements(const xmlNode* node, std::string_view localName);
bool hasChildElement(const xmlNode* node) noexcept;

// The content of one text or CDATA node (empty for other nodes).
std::string_view nodeText(const xmlNode* node) noexcept;
// Concatenation of all text and CDATA inside the node (all descendants), untrimmed.
std::string textContent(const xmlNode* node);
// True when a direct text or CDATA child is not blank after trimming.
bool hasMixedText(const xmlNode* node);

// Visits the node and every element below it, in document order (iterative).
void forEachElement(const xmlNode* node, const std::function<void(const xmlNode*)>& visit);

struct Attribute {
  std::string_view prefix;  // empty when none
  std::string_view localName;
  std::string_view namespaceUri;  // empty when none
  std::string value;
};
// Ordinary attributes, in document order. Namespace declarations are not
// attributes here; see namespaceDeclarations.
std::vector<Attribute> attributes(const xmlNode* node);
bool hasAttributes(const xmlNode* node) noexcept;
// Value of the attribute with this qualified name, none when absent.
std::optional<std::string> attribute(const xmlNode* node, std::string_view qualifiedName);

struct NamespaceDeclaration {
  std::string_view prefix;  // empty for a default declaration xmlns="..."
  std::string_view uri;     // empty for xmlns=""
};
// The xmlns / xmlns:p attributes written on this element.
std::vector<NamespaceDeclaration> namespaceDeclarations(const xmlNode* node);

// Compact XML text of the node and its subtree (no declaration, no indentation).
std::string serialize(const xmlNode* node);

// A new document whose root is a deep copy of the node; namespaces in use are
// declared on the copy.
Document deepCopy(const xmlNode* node);

// Removes the element's empty default namespace declarations (xmlns=""), for
// a caller that walks a copy it owns anyway.
void removeOwnEmptyDefaultNamespaceDeclarations(xmlNode* element);

// Standard XML escaping for element text and for attribute values.
std::string escapeText(std::string_view text);
// The entity that writes C in text (or, with ATTRIBUTE, in an attribute value);
// empty when C stands for itself. For writers that must not copy what they escape.
std::string_view entityFor(char c, bool attribute);
std::string escapeAttribute(std::string_view text);

}  // namespace vdl::xml
