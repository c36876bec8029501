/*
 * Keeps the list filters in two copies: pending values being edited and applied values last
 * accepted. `edit` replaces the pending values and clears the error. `apply` copies all three
 * pending values to the applied ones only when the state is among the loaded ones and the request
 * builder accepts a list request built from them. `summary` joins the applied values into one
 * line.
 */
#include "features/guides/guide_filters.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/xml/mobile_job_builder.h"
#include "model/text/source_text.h"

namespace vdl {

namespace {

// One text for every refusal, since `pendingValid` does not report which rule failed.
constexpr const char* kFilterError =
    N_("Verifique o estado e as datas: mínimo 1753, início até ao fim e data final anterior a 31/12/9999.");

}  // namespace

void GuideFilters::edit(std::optional<std::string> dateFrom, std::optional<std::string> stateCode,
                        std::optional<std::string> dateTo) {
  _pendingDateFrom = std::move(dateFrom);
  _pendingStateCode = std::move(stateCode);
  // Applied values are untouched until `apply` succeeds.
  _pendingDateTo = std::move(dateTo);
  _error.reset();
}

bool GuideFilters::apply(const std::vector<RecyclingState>& loadedStates, const std::string& contextId) {
  if (!pendingValid(loadedStates, contextId)) {
    _error = kFilterError;
    return false;
  }
  _error.reset();
  // All three values are copied together, absent ones included, so clearing a pending value also
  // clears its applied one.
  _appliedStateCode = _pendingStateCode;
  _appliedDateFrom = _pendingDateFrom;
  _appliedDateTo = _pendingDateTo;
  return true;
}

// Resets the pending values, the applied values and the error.
void GuideFilters::clear() { *this = GuideFilters(); }

bool GuideFilters::pendingValid(const std::vector<RecyclingState>& loadedStates, const std::string& contextId) const {
  if (_pendingStateCode) {
    // Needs an exact code match. With no loaded states, any state code is refused.
    const bool loaded = std::any_of(loadedStates.begin(), loadedStates.end(),
                                    [this](const RecyclingState& state) { return state.code() == *_pendingStateCode; });
    if (!loaded) return false;
  }
  // The request builder holds the date rules; the filters are valid when it accepts them.
  MobileJobParameters parameters;
  parameters.contextId = contextId;
  parameters.stateCode = _pendingStateCode;
  parameters.dateFrom = _pendingDateFrom;
  parameters.dateTo = _pendingDateTo;
  // The built request is thrown away. Only `std::invalid_argument` counts as a refusal; any other
  // exception leaves this method.
  try {
    (void)MobileJobBuilder::shared().build(MobileAction::listGuides, "validation", parameters);
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

std::string GuideFilters::summary(const Translate& translate) const {
  std::string summary;
  const auto part = [&summary, &translate](const char* label, const std::optional<std::string>& value) {
    if (!value) return;
    // Present values are joined by `" · "` in the order state, from, to. For example, state `"E1"`
    // and to `"2024-12-31"` give `"Estado: E1 · Até: 2024-12-31"`.
    if (!summary.empty()) summary += " · ";
    summary += translate ? translate(label) : std::string(label);
    summary += *value;
  };
  part(N_("Estado: "), _appliedStateCode);
  part(N_("De: "), _appliedDateFrom);
  part(N_("Até: "), _appliedDateTo);
  return summary;
}

}  // namespace vdl
