#pragma once
// One entry of the groups and flows catalog.

#include <optional>
#include <string>
#include <string_view>

namespace vdl {

enum class CatalogType { group, flow };

std::string_view wireName(CatalogType type);   // "GROUP", "FLOW"
std::string_view valueName(CatalogType type);  // "group", "flow"
// Exact, case-sensitive match of the dataset text; none otherwise.
std::optional<CatalogType> catalogTypeFromWireName(std::string_view text);

class CatalogItem {
 public:
  CatalogItem(CatalogType type, std::string code, std::string description)
      : _type(type), _code(std::move(code)), _description(std::move(description)) {}

  CatalogType type() const noexcept { return _type; }
  const std::string& code() const noexcept { return _code; }
  const std::string& description() const noexcept { return _description; }
  bool operator==(const CatalogItem&) const = default;

 private:
  CatalogType _type;
  std::string _code;
  std::string _description;
};

}  // namespace vdl
