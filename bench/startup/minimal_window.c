// The baseline of the start-up probe: the smallest GTK 3 application with one
// window (1280x720, one line of text), started the way verdalo_app starts.
// With VDL_FIRST_FRAME_FD set it writes "first-frame" there after its first
// visible paint, as the toolkit's view does for verdalo_app.
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

static int marker_fd = -1;
static gulong paint_handler = 0;

static void on_after_paint(GdkFrameClock* clock, GtkWidget* window) {
  if (!gtk_widget_get_mapped(window)) return;
  static const char marker[] = "first-frame\n";
  ssize_t ignored = write(marker_fd, marker, sizeof marker - 1);
  (void)ignored;
  close(marker_fd);
  marker_fd = -1;
  g_signal_handler_disconnect(clock, paint_handler);
}

static void on_realize(GtkWidget* window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  paint_handler = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), window);
}

static void activate(GtkApplication* application) {
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), "minimal_window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  gtk_container_add(GTK_CONTAINER(window), gtk_label_new("minimal window"));
  if (marker_fd >= 0) g_signal_connect(window, "realize", G_CALLBACK(on_realize), NULL);
  gtk_widget_show_all(window);
}

int main(int argc, char** argv) {
  const char* fd = g_getenv("VDL_FIRST_FRAME_FD");
  if (fd) marker_fd = atoi(fd) > 2 ? atoi(fd) : -1;
  GtkApplication* application = gtk_application_new("com.example.minimal_window", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(activate), NULL);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return status;
}
