#pragma once
// The accepted content of one dataset: its result and the records of the
// requested action. Every list is empty unless the action produces it.

#include <optional>
#include <vector>

#include "model/common/action_result.h"
#include "model/authorization/authorized_context.h"
#include "model/catalogs/catalog_item.h"
#include "model/catalogs/ler_code.h"
#include "model/catalogs/recycling_operation.h"
#include "model/catalogs/recycling_state.h"
#include "model/companies/company.h"
#include "model/guides/guide_detail.h"
#include "model/guides/guide_summary.h"

namespace vdl {

class ParsedDataset {
 public:
  struct Records {
    std::vector<Company> companies;
    std::vector<RecyclingState> states;
    std::vector<LerCode> lerCodes;
    std::vector<RecyclingOperation> operations;
    std::vector<CatalogItem> catalogItems;
    std::vector<AuthorizedContextPtr> authorizedContexts;
    std::vector<GuideSummary> guides;
    std::optional<GuideDetail> guideDetail;
  };

  explicit ParsedDataset(ActionResult result, Records records = {})
      : _result(std::move(result)), _records(std::move(records)) {}

  const ActionResult& result() const noexcept { return _result; }
  const std::vector<Company>& companies() const noexcept { return _records.companies; }
  const std::vector<RecyclingState>& states() const noexcept { return _records.states; }
  const std::vector<LerCode>& lerCodes() const noexcept { return _records.lerCodes; }
  const std::vector<RecyclingOperation>& operations() const noexcept { return _records.operations; }
  const std::vector<CatalogItem>& catalogItems() const noexcept { return _records.catalogItems; }
  // Shared so that the session store can keep and compare the very objects.
  const std::vector<AuthorizedContextPtr>& authorizedContexts() const noexcept {
    return _records.authorizedContexts;
  }
  const std::vector<GuideSummary>& guides() const noexcept { return _records.guides; }
  const std::optional<GuideDetail>& guideDetail() const noexcept { return _records.guideDetail; }

  // The catalog items of one type, in their order.
  std::vector<CatalogItem> groups() const { return itemsOf(CatalogType::group); }
  std::vector<CatalogItem> flows() const { return itemsOf(CatalogType::flow); }

 private:
  std::vector<CatalogItem> itemsOf(CatalogType type) const {
    std::vector<CatalogItem> out;
    for (const auto& item : _records.catalogItems)
      if (item.type() == type) out.push_back(item);
    return out;
  }

  ActionResult _result;
  Records _records;
};

}  // namespace vdl
