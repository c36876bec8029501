/*
 * Builds the XML text of a Mob dataset. DatasetRow keeps its fields in insertion order. datasetXml
 * writes the result row first, then each item row, each as an Empresa element with one child
 * element per field. The markup choice changes only the opening: a declaration with a bare
 * Message, or a Message with an empty default namespace.
 */
#include "dataset.h"

#include <algorithm>

#include "xml_text.h"

namespace vdl::sandbox {

DatasetRow& DatasetRow::add(std::string name, std::string value) {
  _fields.emplace_back(std::move(name), std::move(value));
  return *this;
}

void DatasetRow::set(std::string_view name, std::string value) {
  // Linear search for the first field with that name. Because add never checks for duplicates, set
  // and get see only the first of them.
  const auto it = std::find_if(_fields.begin(), _fields.end(), [&](const auto& f) { return f.first == name; });
  if (it == _fields.end()) {
    _fields.emplace_back(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

std::optional<std::string> DatasetRow::get(std::string_view name) const {
  const auto it = std::find_if(_fields.begin(), _fields.end(), [&](const auto& f) { return f.first == name; });
  if (it == _fields.end()) return std::nullopt;
  return it->second;
}

namespace {
void appendRow(std::string& out, const DatasetRow& row) {
  out += "<Empresa>";
  for (const auto& [name, value] : row.fields()) appendElement(out, name, value);
  out += "</Empresa>";
}
}  // namespace

std::string datasetXml(const Dataset& dataset, DatasetMarkup markup) {
  std::string out;
  if (markup == DatasetMarkup::standalone) {
    out += kXmlDeclaration;
    out += "<Message>";
  } else {
    out += R"(<Message xmlns="">)";
  }
  appendRow(out, dataset.result);
  for (const DatasetRow& item : dataset.items) appendRow(out, item);
  out += "</Message>";
  return out;
}

}  // namespace vdl::sandbox
