#pragma once
// The dataset every `Mob` answer carries: a `Message` root with one `Empresa`
// row for the RESULT and one per item, each row a list of named fields.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdl::sandbox {

class DatasetRow {
 public:
  DatasetRow& add(std::string name, std::string value);
  // Replaces the value of an existing field, or adds it.
  void set(std::string_view name, std::string value);
  std::optional<std::string> get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& fields() const { return _fields; }

 private:
  std::vector<std::pair<std::string, std::string>> _fields;
};

struct Dataset {
  DatasetRow result;
  std::vector<DatasetRow> items;
};

enum class DatasetMarkup {
  embedded,    // `<Message xmlns="">`, to sit inside the service-namespaced MobResult
  standalone,  // a document of its own with an XML declaration, to be sent escaped
};

std::string datasetXml(const Dataset& dataset, DatasetMarkup markup);

}  // namespace vdl::sandbox
