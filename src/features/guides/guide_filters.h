#pragma once
// The state and date filters of the guide list: the values being edited
// (pending), the ones the list was last asked with (applied), and why the
// pending ones were refused. GTK-free.
//
//   filters.edit("2024-01-01", std::nullopt, "2024-12-31");
//   if (filters.apply(states.states(), context->contextId())) reload();

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/catalogs/recycling_state.h"

namespace vdl {

class GuideFilters {
 public:
  using Translate = std::function<std::string(const char* source)>;

  const std::optional<std::string>& pendingStateCode() const noexcept { return _pendingStateCode; }
  const std::optional<std::string>& pendingDateFrom() const noexcept { return _pendingDateFrom; }
  const std::optional<std::string>& pendingDateTo() const noexcept { return _pendingDateTo; }
  const std::optional<std::string>& appliedStateCode() const noexcept { return _appliedStateCode; }
  const std::optional<std::string>& appliedDateFrom() const noexcept { return _appliedDateFrom; }
  const std::optional<std::string>& appliedDateTo() const noexcept { return _appliedDateTo; }
  // The Portuguese source text of the last refusal, until the next edit.
  const std::optional<std::string>& error() const noexcept { return _error; }

  void edit(std::optional<std::string> dateFrom, std::optional<std::string> stateCode,
            std::optional<std::string> dateTo);
  // The pending values become the applied ones when they make a valid list
  // request for `contextId` with a state among `loadedStates`; otherwise the
  // error is set and everything else kept.
  bool apply(const std::vector<RecyclingState>& loadedStates, const std::string& contextId);
  void clear();
  // The applied filters in their stored form; labels through `translate` when given.
  std::string summary(const Translate& translate = {}) const;

 private:
  bool pendingValid(const std::vector<RecyclingState>& loadedStates, const std::string& contextId) const;

  std::optional<std::string> _pendingStateCode;
  std::optional<std::string> _pendingDateFrom;
  std::optional<std::string> _pendingDateTo;
  std::optional<std::string> _appliedStateCode;
  std::optional<std::string> _appliedDateFrom;
  std::optional<std::string> _appliedDateTo;
  std::optional<std::string> _error;
};

}  // namespace vdl
