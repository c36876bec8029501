#pragma once
// The paging of a LER catalog page or a guide list page, as the service answered it.

#include <cstdint>

namespace vdl {

class CatalogPagination {
 public:
  CatalogPagination(std::int64_t page, std::int64_t pageSize, std::int64_t totalRecords)
      : _page(page), _pageSize(pageSize), _totalRecords(totalRecords) {}

  std::int64_t page() const noexcept { return _page; }
  std::int64_t pageSize() const noexcept { return _pageSize; }
  std::int64_t totalRecords() const noexcept { return _totalRecords; }
  bool operator==(const CatalogPagination&) const = default;

 private:
  std::int64_t _page;
  std::int64_t _pageSize;
  std::int64_t _totalRecords;
};

}  // namespace vdl
