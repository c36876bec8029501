/*
 * Decides whether the armed fault targets the answer being built, and breaks dataset rules for the
 * kinds that change the dataset. take checks the fault's operation filter, then its action filter,
 * then faultApplies. It uses up a one-shot fault only when all three pass, so a fault that cannot
 * change this answer stays armed for a later one. breakDataset then edits the RESULT and item rows
 * in place.
 */
#include "fault_plan.h"

#include <string>

namespace vdl::sandbox {

bool faultApplies(FaultKind kind, Operation operation, std::optional<MobAction> action) {
  if (!changesDataset(kind)) return true;
  // Dataset faults need a Mob answer whose action is known.
  if (operation != Operation::mob || !action) return false;
  switch (kind) {
    // Pagination can only be wrong on paged actions. A duplicate sequence is allowed on every
    // action except validateSession.
    case FaultKind::wrongPagination: return isPaged(*action);
    case FaultKind::duplicateSequence: return *action != MobAction::validateSession;
    default: return true;
  }
}

std::optional<FaultSetting> FaultPlan::take(Operation operation, std::optional<MobAction> action) {
  if (!_armed) return std::nullopt;
  // Copied so the setting can still be returned after a one-shot fault is reset.
  const ArmedFault fault = *_armed;
  if (fault.operation && *fault.operation != operation) return std::nullopt;
  if (fault.action && (!action || *fault.action != *action)) return std::nullopt;
  if (!faultApplies(fault.setting.kind, operation, action)) return std::nullopt;
  // Reset only after every check has passed; an all-scope fault stays armed.
  if (fault.scope == FaultScope::next) _armed.reset();
  return fault.setting;
}

void breakDataset(Dataset& dataset, FaultKind kind) {
  switch (kind) {
    case FaultKind::wrongPagination: {
      // Reports a page size other than the one asked for, on the RESULT and on every row.
      const auto size = dataset.result.get("PageSize");
      if (!size) return;
      const long asked = std::stol(*size);
      // Moves away from the asked size: 20 is reported as 15, and 5 as 10.
      const std::string reported = std::to_string(asked > 5 ? asked - 5 : asked + 5);
      dataset.result.set("PageSize", reported);
      for (DatasetRow& row : dataset.items) {
        // Only rows that already carry a PageSize are changed.
        if (row.get("PageSize")) row.set("PageSize", reported);
      }
      return;
    }
    case FaultKind::duplicateSequence: {
      if (dataset.items.empty()) return;
      if (dataset.items.size() == 1) {
        // A lone item is copied and ItemCount raised to 2, so the count still matches the rows and
        // only the sequence rule breaks.
        dataset.items.push_back(dataset.items.front());
        dataset.result.set("ItemCount", std::to_string(dataset.items.size()));
      } else {
        // Otherwise the second item takes the first item's Sequence, or 1 when the first has none.
        dataset.items[1].set("Sequence", dataset.items[0].get("Sequence").value_or("1"));
      }
      return;
    }
    case FaultKind::wrongItemCount: {
      const std::size_t rows = dataset.items.size();
      // One less than the rows, or 1 when there are none, so it never matches: 4 rows report 3.
      dataset.result.set("ItemCount", std::to_string(rows > 0 ? rows - 1 : 1));
      return;
    }
    default:
      return;
  }
}

}  // namespace vdl::sandbox
