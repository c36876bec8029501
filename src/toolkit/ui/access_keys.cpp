/*
 * Gives each mnemonic label under a root its own access key. Labels are collected in tree order.
 * Each label takes the first free word-start letter, else any free letter, else a shared one, and
 * the underline is written back into the label. keepAccessKeysUnique follows label changes and
 * batches the affected page or toplevel into one high-priority idle pass per root.
 */
#include "toolkit/ui/access_keys.h"

#include <set>
#include <string>
#include <vector>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/label_changes.h"
#include "toolkit/ui/navigator_internal.h"

namespace vdl::tk::detail {

namespace {

// Only labels that use underlines and already have a mnemonic are collected; forall also visits
// internal children such as a button's label.
void collectLabels(GtkWidget* widget, std::vector<GtkLabel*>& labels) {
  if (GTK_IS_LABEL(widget) && gtk_label_get_use_underline(GTK_LABEL(widget)) &&
      gtk_label_get_mnemonic_keyval(GTK_LABEL(widget)) != GDK_KEY_VoidSymbol)
    labels.push_back(GTK_LABEL(widget));
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { collectLabels(child, *static_cast<std::vector<GtkLabel*>*>(data)); },
        &labels);
  }
}

// The characters of TEXT, each with whether it starts a word.
struct Letter {
  std::string bytes;
  // Lower-cased form used for uniqueness, so 'S' and 's' count as one key.
  gunichar folded;
  bool usable;
  // In "Save As", 'S' and 'A' are word starts.
  bool wordStart;
};

std::vector<Letter> lettersOf(const char* text) {
  std::vector<Letter> letters;
  bool previousAlnum = false;
  for (const char* at = text; at && *at; at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    const bool alnum = g_unichar_isalnum(character);
    const char* next = g_utf8_next_char(at);
    letters.push_back({std::string(at, next), g_unichar_tolower(character), alnum, alnum && !previousAlnum});
    previousAlnum = alnum;
  }
  return letters;
}

// The index of the letter to mark: a free word start, else any free letter,
// else the first usable one (shared); -1 when there is none.
int chooseLetter(const std::vector<Letter>& letters, const std::set<gunichar>& used) {
  // With 's' used, "Save As" yields index 5 ('A') on the word-start pass.
  for (const bool wordStartsOnly : {true, false}) {
    for (std::size_t index = 0; index < letters.size(); ++index) {
      const Letter& letter = letters[index];
      if (letter.usable && (!wordStartsOnly || letter.wordStart) && !used.contains(letter.folded))
        return static_cast<int>(index);
    }
  }
  // When every letter is taken, the first usable one is shared; for example, "Save" with s, a, v
  // and e used gives 'S'.
  for (std::size_t index = 0; index < letters.size(); ++index)
    if (letters[index].usable) return static_cast<int>(index);
  return -1;
}

std::vector<GObjectPtr<GtkWidget>>& pendingRoots() {
  // Holds references so that roots stay valid until the idle pass runs.
  static std::vector<GObjectPtr<GtkWidget>> roots;
  return roots;
}

// The page (a navigator's route page) LABEL is on, else its toplevel.
GtkWidget* rootOf(GtkWidget* label) {
  for (GtkWidget* up = label; up; up = gtk_widget_get_parent(up))
    if (g_object_get_data(G_OBJECT(up), kRouteKey)) return up;
  return gtk_widget_get_toplevel(label);
}

void schedule(GtkWidget* root) {
  auto& roots = pendingRoots();
  for (const auto& pending : roots)
    if (pending.get() == root) return;
  // Only the first root of a batch installs the idle source; later roots join it.
  const bool idle = roots.empty();
  roots.push_back(GObjectPtr<GtkWidget>::retain(root));
  if (!idle) return;
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer) -> gboolean {
        // The list is emptied before the pass, so roots scheduled while it runs start a new batch.
        const auto due = std::move(pendingRoots());
        pendingRoots().clear();
        for (const auto& page : due)
          if (!gtk_widget_in_destruction(page.get())) assignAccessKeys(page.get());
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

}  // namespace

void assignAccessKeys(GtkWidget* root) {
  std::vector<GtkLabel*> labels;
  collectLabels(root, labels);
  std::set<gunichar> used;
  for (GtkLabel* label : labels) {
    const std::vector<Letter> letters = lettersOf(gtk_label_get_text(label));
    const int chosen = chooseLetter(letters, used);
    if (chosen < 0) continue;
    used.insert(letters[static_cast<std::size_t>(chosen)].folded);
    std::string marked;
    for (std::size_t index = 0; index < letters.size(); ++index) {
      // For example, "Save As" with index 5 chosen becomes "Save _As".
      if (static_cast<int>(index) == chosen) marked += '_';
      // A literal underscore is doubled so it stays visible text.
      if (letters[index].bytes == "_") marked += '_';
      marked += letters[index].bytes;
    }
    // Rewrites only on change, so a repeated pass that finds the same keys sets nothing.
    if (marked != gtk_label_get_label(label)) gtk_label_set_text_with_mnemonic(label, marked.c_str());
  }
}

void keepAccessKeysUnique() {
  followLabelChanges([](GtkLabel* label) {
    if (!gtk_label_get_use_underline(label)) return;
    GtkWidget* root = rootOf(GTK_WIDGET(label));
    // A label with no page or parent is its own toplevel and is skipped.
    if (root != GTK_WIDGET(label)) schedule(root);
  });
}

}  // namespace vdl::tk::detail
