#pragma once
// Which fault, if any, the next answers carry: one armed by the control
// request (for the next answer or for all of them, optionally only for one
// operation or action) or the one of the signed-in fault user.

#include <optional>

#include "dataset.h"
#include "fault_kind.h"
#include "mob_action.h"
#include "soap_names.h"

namespace vdl::sandbox {

enum class FaultScope { next, all };

struct ArmedFault {
  FaultSetting setting;
  FaultScope scope = FaultScope::next;
  std::optional<Operation> operation;  // none: both operations
  std::optional<MobAction> action;     // only `Mob` answers of this action
};

// Whether the fault can change an answer of that operation and action; faults
// that cannot wait for an answer they can change.
bool faultApplies(FaultKind kind, Operation operation, std::optional<MobAction> action);

class FaultPlan {
 public:
  void arm(const ArmedFault& fault) { _armed = fault; }
  void clear() { _armed.reset(); }
  const std::optional<ArmedFault>& armed() const { return _armed; }

  // The armed fault for this answer, if it targets it; a one-shot fault is used up.
  std::optional<FaultSetting> take(Operation operation, std::optional<MobAction> action);

 private:
  std::optional<ArmedFault> _armed;
};

// Breaks the named rule in a dataset (wrong pagination, duplicate sequence,
// wrong item count); other kinds leave it unchanged.
void breakDataset(Dataset& dataset, FaultKind kind);

}  // namespace vdl::sandbox
