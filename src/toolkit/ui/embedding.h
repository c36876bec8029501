#ifndef VDL_TOOLKIT_UI_EMBEDDING_H_
#define VDL_TOOLKIT_UI_EMBEDDING_H_
/*
 * The toolkit's desktop embedding, as a GTK 3 C API for the runner.
 *
 *   VdlProject   the compiled application: where its library is (lib/libapp.so
 *                beside the executable) and the arguments for its entry point.
 *   VdlView      a GtkWidget that runs the application inside it. When the view
 *                is realised its engine loads the application library and calls
 *                the entry point (toolkit/ui/entry_point.h). The view emits
 *                "first-frame" once, when the first frame holding the
 *                application's first screen is ready: the root is installed,
 *                its set-up queued before the next paint has run, and the whole
 *                tree is styled and measured. A hidden window has no paint
 *                cycle, so the runner shows the window then and its first
 *                paint is that screen. (When the window already shows, the
 *                signal follows the next real paint.)
 *   VdlPluginRegistry
 *                implemented by VdlView; native plugins register through it.
 *
 * Typical use (see src/runner/my_application.c):
 *
 *   g_autoptr(VdlProject) project = vdl_project_new();
 *   vdl_project_set_entrypoint_arguments(project, arguments);
 *   VdlView* view = vdl_view_new(project);       // the view keeps the project
 *   g_signal_connect_swapped(view, "first-frame", G_CALLBACK(show_window), app);
 *   gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
 *   gtk_widget_realize(GTK_WIDGET(view));         // starts the application
 */

#include <gtk/gtk.h>

G_BEGIN_DECLS

/* ---- VdlProject ------------------------------------------------------------ */

#define VDL_TYPE_PROJECT (vdl_project_get_type())
G_DECLARE_FINAL_TYPE(VdlProject, vdl_project, VDL, PROJECT, GObject)

/* A project for the application library "lib/libapp.so" in the folder of the
 * running executable (found through /proc/self/exe). No entry-point arguments. */
VdlProject* vdl_project_new(void);

/* Copies the NULL-terminated argument list (NULL means none) for the entry point. */
void vdl_project_set_entrypoint_arguments(VdlProject* project, char** argv);

/* The entry-point arguments: a NULL-terminated list owned by the project, never NULL. */
gchar** vdl_project_get_entrypoint_arguments(VdlProject* project);

/* The absolute path of the application library. */
const gchar* vdl_project_get_app_library_path(VdlProject* project);

/* Points the project at another application library (embedders and tests). */
void vdl_project_set_app_library_path(VdlProject* project, const gchar* path);

/* ---- Plugin registry --------------------------------------------------------- */

#define VDL_TYPE_PLUGIN_REGISTRAR (vdl_plugin_registrar_get_type())
G_DECLARE_FINAL_TYPE(VdlPluginRegistrar, vdl_plugin_registrar, VDL, PLUGIN_REGISTRAR, GObject)

/* The view the plugin is registered with (transfer none). */
GtkWidget* vdl_plugin_registrar_get_view(VdlPluginRegistrar* registrar);
/* The plugin's name as given to the registry. */
const gchar* vdl_plugin_registrar_get_name(VdlPluginRegistrar* registrar);

#define VDL_TYPE_PLUGIN_REGISTRY (vdl_plugin_registry_get_type())
G_DECLARE_INTERFACE(VdlPluginRegistry, vdl_plugin_registry, VDL, PLUGIN_REGISTRY, GObject)

struct _VdlPluginRegistryInterface {
  GTypeInterface g_iface;
  VdlPluginRegistrar* (*get_registrar_for_plugin)(VdlPluginRegistry* registry, const gchar* name);
};

/* A registrar for the named plugin (transfer full). Platform services are
 * reached through the toolkit's method channels (toolkit/core/method_channel.h). */
VdlPluginRegistrar* vdl_plugin_registry_get_registrar_for_plugin(VdlPluginRegistry* registry,
                                                                 const gchar* name);

/* ---- VdlView ------------------------------------------------------------------ */

#define VDL_TYPE_VIEW (vdl_view_get_type())
G_DECLARE_FINAL_TYPE(VdlView, vdl_view, VDL, VIEW, GtkBin)

/* A view running the project's application; holds a reference to the project.
 * The view can take the keyboard focus and passes it on to the application's
 * widgets. Signal "first-frame" (no arguments, emitted once). */
VdlView* vdl_view_new(VdlProject* project);

/* The colour painted behind the application's widgets. */
void vdl_view_set_background_color(VdlView* view, const GdkRGBA* color);

/* The project the view runs (transfer none). */
VdlProject* vdl_view_get_project(VdlView* view);

/* Whether "first-frame" has been emitted. */
gboolean vdl_view_has_drawn_first_frame(VdlView* view);

G_END_DECLS

#endif /* VDL_TOOLKIT_UI_EMBEDDING_H_ */
