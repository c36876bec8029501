#include "toolkit/ui/accessible.h"

#include <gtkmm/widget.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace vdl::tk {

namespace {

AtkObject* accessibleOf(Gtk::Widget& widget) { return gtk_widget_get_accessible(widget.gobj()); }

// The extra states of a widget, one bit per AtkStateType, kept on the widget.
constexpr const char* kExtraStatesKey = "vdl-extra-atk-states";

std::uint64_t extraStates(GtkWidget* widget) {
  return reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(widget), kExtraStatesKey));
}

// GTK 3 computes states in each accessible class's ref_state_set and offers
// no call to add one, so the classes that need one get their function wrapped
// (once per class): it asks the original, then adds the widget's extra states.
//
// A class's own function chains up through its parent class's slot, which may
// hold the wrapper too (a wrapped parent, or a class made after the wrap that
// copied it): the wrapper then runs again for the same object and must go on
// to the next original up the chain, never back down to the one that called
// it. The frames of the calls running now say which class each one is at.
using StateFunction = AtkStateSet* (*)(AtkObject*);

std::map<GType, StateFunction>& originalStateFunctions() {
  static std::map<GType, StateFunction> functions;
  return functions;
}

struct StateCall {
  AtkObject* accessible;
  GType wrappedClass;  // the class whose original function this call runs
};

std::vector<StateCall>& stateCalls() {
  static std::vector<StateCall> calls;
  return calls;
}

// The nearest wrapped class at or above TYPE, or 0.
GType wrappedClassFrom(GType type) {
  const auto& originals = originalStateFunctions();
  for (GType each = type; each; each = g_type_parent(each)) {
    if (originals.contains(each)) return each;
  }
  return 0;
}

AtkStateSet* refStateSetWithExtras(AtkObject* accessible) {
  auto& calls = stateCalls();
  GType start = G_OBJECT_TYPE(accessible);
  bool chained = false;
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    if (call->accessible != accessible) continue;
    // Chained up from the original of CALL's class: continue above it.
    start = g_type_parent(call->wrappedClass);
    chained = true;
    break;
  }
  const GType wrapped = start ? wrappedClassFrom(start) : 0;
  AtkStateSet* states = nullptr;
  if (wrapped) {
    calls.push_back({accessible, wrapped});
    states = originalStateFunctions().at(wrapped)(accessible);
    calls.pop_back();
  }
  // Never hand back nothing: callers use the set without checking it. An
  // accessible whose widget is gone says so.
  if (!states) {
    states = atk_state_set_new();
    if (GTK_IS_ACCESSIBLE(accessible) && !gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)))
      atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
  }
  if (chained) return states;  // the outermost call adds the extras once
  GtkWidget* widget = GTK_IS_ACCESSIBLE(accessible) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
  if (!widget) return states;
  const std::uint64_t extras = extraStates(widget);
  for (int state = 0; state < 64; ++state)
    if (extras & (std::uint64_t{1} << state)) atk_state_set_add_state(states, static_cast<AtkStateType>(state));
  return states;
}

void wrapStateFunction(AtkObject* accessible) {
  const GType type = G_OBJECT_TYPE(accessible);
  auto& originals = originalStateFunctions();
  if (originals.contains(type)) return;
  auto* klass = ATK_OBJECT_CLASS(g_type_class_peek(type));
  if (klass->ref_state_set == refStateSetWithExtras) return;  // inherited from a wrapped class
  originals.emplace(type, klass->ref_state_set);
  klass->ref_state_set = refStateSetWithExtras;
}

}  // namespace

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  atk_object_set_name(accessibleOf(widget), name.c_str());
}

void setAccessibleDescription(Gtk::Widget& widget, const std::string& description) {
  atk_object_set_description(accessibleOf(widget), description.c_str());
}

void setAccessibleRole(Gtk::Widget& widget, AtkRole role) { atk_object_set_role(accessibleOf(widget), role); }

void setAccessibleState(Gtk::Widget& widget, AtkStateType state, bool on) {
  if (state <= ATK_STATE_INVALID || static_cast<int>(state) >= 64) return;
  AtkObject* accessible = accessibleOf(widget);
  wrapStateFunction(accessible);
  const std::uint64_t bit = std::uint64_t{1} << static_cast<int>(state);
  const std::uint64_t before = extraStates(widget.gobj());
  const std::uint64_t after = on ? (before | bit) : (before & ~bit);
  if (after == before) return;
  g_object_set_data(G_OBJECT(widget.gobj()), kExtraStatesKey, reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(after)));
  atk_object_notify_state_change(accessible, state, on);
}

void setIconControlText(Gtk::Widget& widget, const std::string& text) {
  widget.set_tooltip_text(text);
  setAccessibleName(widget, text);
}

void treatUnnamedImagesAsDecorative() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const guint mapSignal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(
      mapSignal, 0,
      [](GSignalInvocationHint*, guint count, const GValue* values, gpointer) -> gboolean {
        if (count == 0) return TRUE;
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        // Several of GTK's accessibles (windows, labels, entries and spin
        // buttons, toggles) answer "no states at all" (null) once their widget
        // is destroyed. The accessibility bridge keeps objects it recently
        // reported (a name change, a focus) alive for a while and hands them to
        // every client that connects, which then trips over the null: the
        // wrapper answers with a set marked defunct instead. Once per widget
        // type, so that no other accessible is made before it is asked for.
        static std::set<GType> wrappedWidgetTypes;
        if (wrappedWidgetTypes.insert(G_OBJECT_TYPE(widget)).second)
          wrapStateFunction(gtk_widget_get_accessible(widget));
        if (!GTK_IS_IMAGE(widget)) return TRUE;
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        const char* name = atk_object_get_name(accessible);
        if (!name || !*name) atk_object_set_role(accessible, ATK_ROLE_REDUNDANT_OBJECT);
        return TRUE;  // stay installed
      },
      nullptr, nullptr);
}

}  // namespace vdl::tk
