#pragma once
// Controls whose accessible name comes from the label inside them (a button
// showing "Atualizar guias", a card showing a guide's title): GTK does not
// tell assistive technology when that label's text changes, so a running
// screen reader keeps the old text or language. Internal to the navigator,
// which installs this once for every page.

namespace vdl::tk::detail {

// From now on, a change of a shown label's text notifies the accessible name of
// the button around it, unless that name was set explicitly. Idempotent.
void announceNamesFromChangingLabels();

}  // namespace vdl::tk::detail
