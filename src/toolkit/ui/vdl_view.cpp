// The view: a container that runs the application inside it and reports its
// first frame.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/ui/embedding_internal.h"
#include "toolkit/ui/engine.h"

struct _VdlView {
  GtkBin parent_instance;
  VdlProject* project;
  GdkRGBA background;
  vdl::tk::Engine* engine;
  gboolean first_frame_emitted;
  guint first_frame_source;
  GdkFrameClock* frame_clock;  // the clock we wait on for the first frame
  gulong after_paint_handler;
  int first_paint_fd;  // start-up probes: a line is written at the first visible paint
};

static void vdl_view_plugin_registry_iface_init(VdlPluginRegistryInterface* iface);

// GLib's type-definition macros cast the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
G_DEFINE_TYPE_WITH_CODE(VdlView, vdl_view, GTK_TYPE_BIN,
                        G_IMPLEMENT_INTERFACE(VDL_TYPE_PLUGIN_REGISTRY, vdl_view_plugin_registry_iface_init))
#pragma GCC diagnostic pop

enum { SIGNAL_FIRST_FRAME, LAST_SIGNAL };
static guint vdl_view_signals[LAST_SIGNAL];

static VdlPluginRegistrar* vdl_view_get_registrar_for_plugin(VdlPluginRegistry* registry, const gchar* name) {
  return vdl_plugin_registrar_new(GTK_WIDGET(registry), name);
}

static void vdl_view_plugin_registry_iface_init(VdlPluginRegistryInterface* iface) {
  iface->get_registrar_for_plugin = vdl_view_get_registrar_for_plugin;
}

static void disconnect_frame_clock(VdlView* self) {
  if (self->frame_clock) {
    g_signal_handler_disconnect(self->frame_clock, self->after_paint_handler);
    g_object_unref(self->frame_clock);
    self->frame_clock = nullptr;
    self->after_paint_handler = 0;
  }
}

// Start-up probes ask for a marker at the first paint the user can see.
static void write_first_paint_marker(VdlView* self) {
  if (self->first_paint_fd < 0) return;
  static const char kMarker[] = "first-frame\n";
  ssize_t ignored = write(self->first_paint_fd, kMarker, sizeof kMarker - 1);
  (void)ignored;
  close(self->first_paint_fd);
  self->first_paint_fd = -1;
}

static void emit_first_frame(VdlView* self) {
  if (self->first_frame_emitted) return;
  self->first_frame_emitted = TRUE;
  g_signal_emit(self, vdl_view_signals[SIGNAL_FIRST_FRAME], 0);
}

static void on_after_paint(GdkFrameClock* clock, VdlView* self) {
  (void)clock;
  if (!self->first_frame_emitted) {
    if (self->first_paint_fd < 0) disconnect_frame_clock(self);
    emit_first_frame(self);
    return;
  }
  if (gtk_widget_get_mapped(GTK_WIDGET(self))) {
    write_first_paint_marker(self);
    disconnect_frame_clock(self);
  }
}

// Waits on the window's frame clock: the first frame when the window already
// shows, the first visible paint for start-up probes.
static void watch_frame_clock(VdlView* self) {
  if (self->frame_clock) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(self));
  if (!clock) return;
  self->frame_clock = GDK_FRAME_CLOCK(g_object_ref(clock));
  self->after_paint_handler = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), self);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

// Runs at the frame clock's paint priority, after the application's root has
// been installed and everything queued before it (the root's own set-up) ran.
static gboolean produce_first_frame(gpointer data) {
  VdlView* self = VDL_VIEW(data);
  self->first_frame_source = 0;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(self));
  if (gtk_widget_get_mapped(toplevel)) {
    // Shown already (an embedder that does not wait): the next real paint.
    watch_frame_clock(self);
    return G_SOURCE_REMOVE;
  }
  // A hidden window has no paint cycle. Do the frame's work that does not need
  // the screen (styles, text layout, sizes of the whole tree) so that showing
  // the window paints the finished first screen straight away.
  GtkRequisition minimum;
  GtkRequisition natural;
  gtk_widget_get_preferred_size(toplevel, &minimum, &natural);
  if (self->first_paint_fd >= 0) watch_frame_clock(self);
  emit_first_frame(self);
  return G_SOURCE_REMOVE;
}

// The application installed its root: the next frame holds its first screen.
static void on_root_installed(VdlView* self) {
  if (self->first_frame_emitted || self->first_frame_source) return;
  self->first_frame_source = g_idle_add_full(GDK_PRIORITY_REDRAW, produce_first_frame, self, nullptr);
}

static void vdl_view_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(vdl_view_parent_class)->realize(widget);
  VdlView* self = VDL_VIEW(widget);
  if (self->engine) return;
  std::vector<std::string> arguments;
  for (gchar** argument = vdl_project_get_entrypoint_arguments(self->project); *argument; ++argument) {
    arguments.emplace_back(*argument);
  }
  self->engine = new vdl::tk::Engine(GTK_CONTAINER(widget), std::move(arguments),
                                     vdl_project_get_app_library_path(self->project),
                                     [self] { on_root_installed(self); });
  self->engine->start();
}

static gboolean vdl_view_draw(GtkWidget* widget, cairo_t* cr) {
  VdlView* self = VDL_VIEW(widget);
  gdk_cairo_set_source_rgba(cr, &self->background);
  cairo_paint(cr);
  return GTK_WIDGET_CLASS(vdl_view_parent_class)->draw(widget, cr);
}

static void vdl_view_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_size_allocate(child, allocation);
}

static void vdl_view_get_preferred_width(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = 0;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_get_preferred_width(child, minimum, natural);
}

static void vdl_view_get_preferred_height(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = 0;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_get_preferred_height(child, minimum, natural);
}

// The view takes the focus itself (the runner gives it the focus at start) and
// hands it on to the application's widgets on Tab.
static gboolean vdl_view_focus(GtkWidget* widget, GtkDirectionType direction) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_child_focus(child, direction)) return TRUE;
  if (!gtk_widget_has_focus(widget) && !gtk_container_get_focus_child(GTK_CONTAINER(widget))) {
    gtk_widget_grab_focus(widget);
    return TRUE;
  }
  return FALSE;
}

static void vdl_view_dispose(GObject* object) {
  VdlView* self = VDL_VIEW(object);
  disconnect_frame_clock(self);
  if (self->first_frame_source) {
    g_source_remove(self->first_frame_source);
    self->first_frame_source = 0;
  }
  if (self->engine) {
    // The application hears "detached" while its widgets still exist.
    vdl::tk::Engine* engine = self->engine;
    self->engine = nullptr;
    engine->detach();
    delete engine;
  }
  if (self->first_paint_fd >= 0) {
    close(self->first_paint_fd);
    self->first_paint_fd = -1;
  }
  g_clear_object(&self->project);
  G_OBJECT_CLASS(vdl_view_parent_class)->dispose(object);
}

static void vdl_view_class_init(VdlViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = vdl_view_dispose;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = vdl_view_realize;
  widget_class->draw = vdl_view_draw;
  widget_class->size_allocate = vdl_view_size_allocate;
  widget_class->get_preferred_width = vdl_view_get_preferred_width;
  widget_class->get_preferred_height = vdl_view_get_preferred_height;
  widget_class->focus = vdl_view_focus;

  vdl_view_signals[SIGNAL_FIRST_FRAME] =
      g_signal_new("first-frame", VDL_TYPE_VIEW, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void vdl_view_init(VdlView* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
  self->background = GdkRGBA{0, 0, 0, 1};
  self->first_paint_fd = -1;
  // Only start-up probes set this; reading it once costs nothing.
  if (const char* fd = g_getenv("VDL_FIRST_FRAME_FD")) {
    char* end = nullptr;
    const long value = std::strtol(fd, &end, 10);
    if (end != fd && *end == '\0' && value > 2 && value < 1024) self->first_paint_fd = static_cast<int>(value);
  }
}

VdlView* vdl_view_new(VdlProject* project) {
  g_return_val_if_fail(VDL_IS_PROJECT(project), nullptr);
  VdlView* self = VDL_VIEW(g_object_new(VDL_TYPE_VIEW, nullptr));
  self->project = VDL_PROJECT(g_object_ref(project));
  return self;
}

void vdl_view_set_background_color(VdlView* view, const GdkRGBA* color) {
  g_return_if_fail(VDL_IS_VIEW(view));
  g_return_if_fail(color != nullptr);
  view->background = *color;
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

VdlProject* vdl_view_get_project(VdlView* view) {
  g_return_val_if_fail(VDL_IS_VIEW(view), nullptr);
  return view->project;
}

gboolean vdl_view_has_drawn_first_frame(VdlView* view) {
  g_return_val_if_fail(VDL_IS_VIEW(view), FALSE);
  return view->first_frame_emitted;
}

vdl::tk::ContainerAppHost* vdl_view_get_host(VdlView* view) {
  g_return_val_if_fail(VDL_IS_VIEW(view), nullptr);
  return view->engine ? &view->engine->host() : nullptr;
}
