#pragma once
// Access keys (Alt + a letter) unique on each page. Every button label takes
// its first letter by default, so "Aplicar filtros", "Atualizar guias" and
// "Anterior" would all answer Alt+A and only move focus between them. Each
// page's labels with an access key get distinct letters instead, in reading
// order: the first letter of a word when it is free, else another letter of
// the text; only a label with no free letter left shares one (GTK then cycles
// through the sharers and activates on the last). Internal to the navigator.

#include <gtk/gtk.h>

namespace vdl::tk::detail {

// Gives the labels with an access key under ROOT distinct letters now.
void assignAccessKeys(GtkWidget* root);

// From now on, a label with an access key that changes its text (a new
// language, a new state) has its page's letters assigned again. Idempotent.
void keepAccessKeysUnique();

}  // namespace vdl::tk::detail
