#pragma once
// One watcher of every label's text: GObject's "notify" takes no emission hook,
// so each label is watched from the first time it is shown, once, for every
// follower registered here (access keys, accessible names).

#include <gtk/gtk.h>

namespace vdl::tk::detail {

using LabelChanged = void (*)(GtkLabel* label);

// Calls FOLLOWER whenever a shown label's text changes; registering the same
// follower twice has no further effect.
void followLabelChanges(LabelChanged follower);

}  // namespace vdl::tk::detail
