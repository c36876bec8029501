#pragma once
// The guides of every authorized context, generated once at start from the
// compact lists of the demonstration data with a seeded generator: the same
// data file always yields the same guides, identifiers and dates.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo_data.h"

namespace vdl::sandbox {

struct Guide {
  std::int64_t guideId = 0;  // 0: a draft not yet registered, which cannot be opened
  std::string stateCode;
  std::string stateDescription;
  std::string stateAt;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::optional<std::string> officialNumber;
  std::optional<Establishment> sender;
  std::optional<Establishment> recipient;
  std::optional<std::string> wasteCode;
  std::optional<std::string> wasteDescription;
  std::optional<std::string> operationCode;
  std::optional<std::string> operationDescription;
  std::optional<std::string> groupCode;
  std::optional<std::string> groupDescription;
  std::optional<std::string> quantity;  // tonnes, up to 3 decimals
  std::optional<std::string> transportEndedAt;

  std::string stateDate() const { return stateAt.substr(0, 10); }
};

class GuideBook {
 public:
  explicit GuideBook(const DemoData& data);

  // The guides of a context (identifier compared without regard to letter
  // case), newest state first; none for an unknown context.
  const std::vector<Guide>* guides(std::string_view contextId) const;
  // The guide with that identifier when it belongs to that context.
  const Guide* find(std::string_view contextId, std::int64_t guideId) const;

 private:
  std::map<std::string, std::vector<Guide>> _byContext;  // key: lower-case context id
};

// Quantities are written with up to three decimals and no trailing zeros.
std::string formatTonnes(double tonnes);

}  // namespace vdl::sandbox
