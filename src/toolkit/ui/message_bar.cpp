/*
 * Shows transient text in a bar laid over a Gtk::Overlay. attach() creates at most one MessageHost
 * per overlay and stores it as object data whose destroy notify deletes it. find() looks for that
 * data up the widget's ancestors, then depth-first from the topmost logical ancestor. show() sets
 * the label and the bar's accessible name, shows the bar again and starts a timeout that clears
 * it, while hide() clears at once. The overlay's destroy signal nulls the bar and label, so later
 * calls do nothing.
 */
#include "toolkit/ui/message_bar.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace {

constexpr const char* kHostKey = "vdl-message-host";

// Depth-first search below `widget` (internal children included).
MessageHost* findHostBelow(GtkWidget* widget) {
  // A host on the widget itself wins before any child is searched.
  if (auto* host = static_cast<MessageHost*>(g_object_get_data(G_OBJECT(widget), kHostKey))) return host;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  struct Search {
    MessageHost* found = nullptr;
  } search;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* state = static_cast<Search*>(data);
        // Once a host is found the remaining siblings are skipped, so the first host in forall
        // order wins.
        if (!state->found) state->found = findHostBelow(child);
      },
      &search);
  return search.found;
}

}  // namespace

struct MessageHost::Impl {
  GtkWidget* overlay;  // the host lives exactly as long as the overlay's data
  Gtk::Box* bar = nullptr;
  Gtk::Label* label = nullptr;
  SourceId timer;
  std::optional<std::string> text;

  void clear() {
    timer.reset();
    text.reset();
    if (bar) bar->hide();
  }
};

MessageHost::MessageHost(Gtk::Overlay& overlay) : _impl(std::make_unique<Impl>()) {
  _impl->overlay = GTK_WIDGET(overlay.gobj());
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  bar->set_name("vdl_message_bar");
  bar->get_style_context()->add_class(css::kMessageBar);
  // Bottom start, as on desktop-sized windows: clear of the action buttons
  // that pages place at the end of their content.
  bar->set_halign(Gtk::ALIGN_START);
  bar->set_valign(Gtk::ALIGN_END);
  // Keeps a show_all() on the page from revealing an empty bar; only show() makes it visible.
  bar->set_no_show_all(true);
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name("vdl_message_text");
  label->get_style_context()->add_class(css::kMessageText);
  label->set_line_wrap(true);
  label->set_max_width_chars(72);
  label->set_xalign(0.0f);
  label->show();
  bar->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  overlay.add_overlay(*bar);
  _impl->bar = bar;
  _impl->label = label;
  // Assistive technology presents notifications when they appear.
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(bar->gobj())), ATK_ROLE_NOTIFICATION);
  // The bar goes with the overlay; forget it then so no timer touches it.
  g_signal_connect(overlay.gobj(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* impl = static_cast<Impl*>(data);
                     impl->timer.reset();
                     impl->text.reset();
                     impl->bar = nullptr;
                     impl->label = nullptr;
                   }),
                   _impl.get());
}

MessageHost::~MessageHost() = default;

MessageHost& MessageHost::attach(Gtk::Overlay& overlay) {
  // A repeated attach returns the existing host, so one overlay never gets two bars.
  if (auto* host = static_cast<MessageHost*>(g_object_get_data(G_OBJECT(overlay.gobj()), kHostKey))) return *host;
  auto* host = new MessageHost(overlay);
  g_object_set_data_full(G_OBJECT(overlay.gobj()), kHostKey, host,
                         [](gpointer data) { delete static_cast<MessageHost*>(data); });
  return *host;
}

MessageHost* MessageHost::find(Gtk::Widget& from) {
  if (auto* host = static_cast<MessageHost*>(detail::findAncestorData(GTK_WIDGET(from.gobj()), kHostKey))) return host;
  GtkWidget* top = GTK_WIDGET(from.gobj());
  // Climbs until logicalParent returns null; top ends as the last non-null widget, where the
  // downward search starts.
  for (GtkWidget* up = top; up; up = detail::logicalParent(up)) top = up;
  return findHostBelow(top);
}

void MessageHost::show(const std::string& text, std::chrono::milliseconds duration) {
  Impl& impl = *_impl;
  if (!impl.bar) return;
  // The earlier message's timeout is cancelled first so it cannot clear the new text.
  impl.timer.reset();
  impl.text = text;
  impl.label->set_text(text);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(impl.bar->gobj()));
  atk_object_set_name(accessible, text.c_str());
  // A replaced message is announced again: hide first so "showing" changes.
  impl.bar->hide();
  impl.bar->show();
  // Clamped to at least 1 ms: 0 or -5 ms both give 1, whereas a negative count cast to guint would
  // wrap to a huge interval.
  const auto interval = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(duration.count(), 1));
  impl.timer = SourceId(g_timeout_add(
      interval,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Impl*>(data);
        // The id is forgotten before clear() resets timer, because the source removes itself by
        // returning G_SOURCE_REMOVE.
        self->timer.forget();
        self->clear();
        return G_SOURCE_REMOVE;
      },
      &impl));
}

void MessageHost::hide() { _impl->clear(); }

// Empty after the timeout, hide(), or the overlay's destruction.
std::optional<std::string> MessageHost::currentText() const { return _impl->text; }

bool showMessage(Gtk::Widget& context, const std::string& text, std::chrono::milliseconds duration) {
  MessageHost* host = MessageHost::find(context);
  // Without a host the text is not shown anywhere; the caller learns this only from the false
  // result.
  if (!host) {
    g_warning("no message host for a transient message");
    return false;
  }
  host->show(text, duration);
  return true;
}

}  // namespace vdl::tk
