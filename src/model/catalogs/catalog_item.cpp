/*
 * Converts catalog types to their dataset and value texts and back from the dataset text; any type
 * other than group gets the flow texts.
 */
#include "model/catalogs/catalog_item.h"

namespace vdl {

std::string_view wireName(CatalogType type) { return type == CatalogType::group ? "GROUP" : "FLOW"; }

std::string_view valueName(CatalogType type) { return type == CatalogType::group ? "group" : "flow"; }

// "group" in lowercase, or "GROUP " with a trailing space, yields none.
std::optional<CatalogType> catalogTypeFromWireName(std::string_view text) {
  if (text == "GROUP") return CatalogType::group;
  if (text == "FLOW") return CatalogType::flow;
  return std::nullopt;
}

}  // namespace vdl
