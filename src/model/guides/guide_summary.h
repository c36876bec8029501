#pragma once
// One row of a guide list page.

#include <cstdint>
#include <optional>
#include <string>

#include "model/common/local_date_time.h"

namespace vdl {

struct GuideSummaryFields {
  std::int64_t sequence = 0;  // position in the whole result, from 1
  std::int64_t guideId = 0;   // 0 or less: a guide that cannot be opened
  std::string stateCode;
  std::string stateDescription;
  LocalDateTime stateAtUtc;  // wall-clock time as written, zone not applied
  std::optional<std::string> officialNumber;
  std::optional<std::string> wasteCode;
  std::optional<std::string> wasteDescription;
  std::optional<std::string> quantity;  // decimal text, kept as written
};

class GuideSummary {
 public:
  explicit GuideSummary(GuideSummaryFields fields) : _f(std::move(fields)) {}

  std::int64_t sequence() const noexcept { return _f.sequence; }
  std::int64_t guideId() const noexcept { return _f.guideId; }
  const std::string& stateCode() const noexcept { return _f.stateCode; }
  const std::string& stateDescription() const noexcept { return _f.stateDescription; }
  const LocalDateTime& stateAtUtc() const noexcept { return _f.stateAtUtc; }
  const std::optional<std::string>& officialNumber() const noexcept { return _f.officialNumber; }
  const std::optional<std::string>& wasteCode() const noexcept { return _f.wasteCode; }
  const std::optional<std::string>& wasteDescription() const noexcept { return _f.wasteDescription; }
  const std::optional<std::string>& quantity() const noexcept { return _f.quantity; }

 private:
  GuideSummaryFields _f;
};

}  // namespace vdl
