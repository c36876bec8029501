/*
 * Keeps one list of function-pointer followers. When the first one is registered, it installs a
 * permanent emission hook on GtkWidget's "map". Each label mapped afterwards is marked with object
 * data and gets a single notify::label handler that calls every follower in registration order.
 */
#include "toolkit/ui/label_changes.h"

#include <algorithm>
#include <vector>

namespace vdl::tk::detail {

namespace {

std::vector<LabelChanged>& followers() {
  static std::vector<LabelChanged> list;
  return list;
}

void onLabelChanged(GtkLabel* label, GParamSpec*, gpointer) {
  for (const LabelChanged follower : followers()) follower(label);
}

gboolean onMap(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count == 0) return TRUE;
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  constexpr const char* kWatched = "vdl-label-watched";
  if (!GTK_IS_LABEL(widget) || g_object_get_data(G_OBJECT(widget), kWatched)) return TRUE;
  g_object_set_data(G_OBJECT(widget), kWatched, widget);
  g_signal_connect(widget, "notify::label", G_CALLBACK(onLabelChanged), nullptr);
  return TRUE;  // stay installed
}

}  // namespace

void followLabelChanges(LabelChanged follower) {
  auto& list = followers();
  if (std::find(list.begin(), list.end(), follower) != list.end()) return;
  // The hook is added only when the list goes from empty to one entry, so it is installed once per
  // process.
  if (list.empty()) g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, &onMap, nullptr, nullptr);
  list.push_back(follower);
}

}  // namespace vdl::tk::detail
