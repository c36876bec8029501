// The second baseline of the start-up probe: the smallest gtkmm application
// with one window (1280x720, one line of text), so the probe can tell what the
// C++ bindings cost from what the application itself costs. With
// VDL_FIRST_FRAME_FD set it writes "first-frame" there after its first visible
// paint, like minimal_window and verdalo_app.
#include <gtkmm.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int gMarkerFd = -1;

class MinimalWindow : public Gtk::ApplicationWindow {
 public:
  MinimalWindow() : _label("minimal gtkmm window") {
    set_title("minimal_gtkmm_window");
    set_default_size(1280, 720);
    add(_label);
    show_all();
  }

 protected:
  void on_realize() override {
    Gtk::ApplicationWindow::on_realize();
    if (gMarkerFd < 0) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
    _paintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(&MinimalWindow::afterPaint), this);
  }

 private:
  static void afterPaint(GdkFrameClock* clock, MinimalWindow* self) {
    if (!self->get_mapped() || gMarkerFd < 0) return;
    static const char marker[] = "first-frame\n";
    const ssize_t ignored = write(gMarkerFd, marker, sizeof marker - 1);
    static_cast<void>(ignored);
    ::close(gMarkerFd);
    gMarkerFd = -1;
    g_signal_handler_disconnect(clock, self->_paintHandler);
  }

  Gtk::Label _label;
  gulong _paintHandler = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (const char* fd = std::getenv("VDL_FIRST_FRAME_FD"); fd && std::atoi(fd) > 2) gMarkerFd = std::atoi(fd);
  const auto application =
      Gtk::Application::create(argc, argv, "com.example.minimal_gtkmm_window", Gio::APPLICATION_NON_UNIQUE);
  MinimalWindow window;
  return application->run(window);
}
