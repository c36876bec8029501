/*
 * escapeXml maps each special byte to an entity, and appendElement wraps that escaped text in
 * tags; the element name itself goes in unescaped.
 */
#include "xml_text.h"

namespace vdl::sandbox {

std::string escapeXml(std::string_view text) {
  std::string out;
  // An eighth more is reserved as a guess for the entities; longer output simply makes the string
  // grow.
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A character reference keeps a carriage return through an XML parser's line-end
      // normalization, which would otherwise turn it into a line feed.
      case '\r': out += "&#13;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void appendElement(std::string& out, std::string_view name, std::string_view text) {
  out.push_back('<');
  out.append(name);
  out.push_back('>');
  out += escapeXml(text);
  out += "</";
  out.append(name);
  out.push_back('>');
}

}  // namespace vdl::sandbox
