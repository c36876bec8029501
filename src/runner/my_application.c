#include "my_application.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "plugin_registrant.h"
#include "toolkit/ui/embedding.h"

#define APPLICATION_ID "com.example.verdalo_app"
#define WINDOW_TITLE "verdalo_app"

struct _MyApplication {
  GtkApplication parent_instance;
  // Arguments for the application's entry point: the command line without the
  // program path. NULL-terminated, owned here.
  char** entrypoint_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

// Shows the window once the view has drawn the application's first screen, so
// the user never sees an empty window.
static void first_frame_cb(MyApplication* self, VdlView* view) {
  (void)self;
  gtk_widget_show(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

// A header bar fits GNOME Shell and non-X11 sessions; other X11 window
// managers draw their own title bar.
static gboolean use_header_bar(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    const gchar* wm_name = gdk_x11_screen_get_window_manager_name(screen);
    if (g_strcmp0(wm_name, "GNOME Shell") != 0) return FALSE;
  }
#else
  (void)window;
#endif
  return TRUE;
}

// The window's icon is the application's own, looked up by its id in the icon
// theme: installed under hicolor, or in share/icons beside the program when it
// runs from its build folder.
static void use_application_icon(GtkWindow* window) {
  g_autofree gchar* program = g_file_read_link("/proc/self/exe", NULL);
  if (program != NULL) {
    g_autofree gchar* folder = g_path_get_dirname(program);
    g_autofree gchar* icons = g_build_filename(folder, "share", "icons", NULL);
    if (g_file_test(icons, G_FILE_TEST_IS_DIR)) {
      gtk_icon_theme_append_search_path(gtk_icon_theme_get_for_screen(gtk_window_get_screen(window)), icons);
    }
  }
  // The sizes window managers show. Given the name alone, GTK would decode
  // every installed rendition, the 128 and 256 px ones included, which cost
  // start-up time and memory for pixels no window frame shows.
  static const gint sizes[] = {16, 24, 32, 48, 64};
  GtkIconTheme* theme = gtk_icon_theme_get_for_screen(gtk_window_get_screen(window));
  g_autolist(GdkPixbuf) icons = NULL;
  for (gsize i = 0; i < G_N_ELEMENTS(sizes); ++i) {
    GdkPixbuf* icon = gtk_icon_theme_load_icon(theme, APPLICATION_ID, sizes[i], 0, NULL);
    if (icon != NULL) icons = g_list_append(icons, icon);
  }
  if (icons != NULL) {
    gtk_window_set_icon_list(window, icons);
  } else {
    gtk_window_set_icon_name(window, APPLICATION_ID);
  }
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  use_application_icon(window);

  if (use_header_bar(window)) {
    GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(header_bar));
    gtk_header_bar_set_title(header_bar, WINDOW_TITLE);
    gtk_header_bar_set_show_close_button(header_bar, TRUE);
    gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
  } else {
    gtk_window_set_title(window, WINDOW_TITLE);
  }

  gtk_window_set_default_size(window, 1280, 720);

  g_autoptr(VdlProject) project = vdl_project_new();
  vdl_project_set_entrypoint_arguments(project, self->entrypoint_arguments);

  VdlView* view = vdl_view_new(project);
  GdkRGBA background_color;
  gdk_rgba_parse(&background_color, "#000000");
  vdl_view_set_background_color(view, &background_color);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  // The window stays hidden until the first frame is ready.
  g_signal_connect_swapped(view, "first-frame", G_CALLBACK(first_frame_cb), self);
  gtk_widget_realize(GTK_WIDGET(view));

  vdl_register_plugins(VDL_PLUGIN_REGISTRY(view));

  gtk_widget_grab_focus(GTK_WIDGET(view));
  // The view holds its own reference to the project; g_autoptr drops ours.
}

// Handles the whole command line in this process: every start is its own
// instance, so nothing is forwarded to a primary instance.
static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // Strip the program path; an empty vector (argc 0) yields an empty list.
  g_strfreev(self->entrypoint_arguments);
  self->entrypoint_arguments = g_strdupv((*arguments)[0] != NULL ? *arguments + 1 : *arguments);

  g_autoptr(GError) error = NULL;
  if (!g_application_register(application, NULL, &error)) {
    g_log(NULL, G_LOG_LEVEL_WARNING, "Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }

  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication* self) { (void)self; }

MyApplication* my_application_new(void) {
  g_set_prgname(APPLICATION_ID);
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", APPLICATION_ID,
                                     "flags", G_APPLICATION_NON_UNIQUE, NULL));
}
