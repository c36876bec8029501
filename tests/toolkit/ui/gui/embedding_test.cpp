// The view and project of the embedding, run in this process. The application
// library is missing here on purpose: the engine then shows its failure screen,
// which is a root like any other. The runner tests start a real application.
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "toolkit/ui/container_app_host.h"
#include "toolkit/ui/embedding.h"
#include "toolkit/ui/embedding_internal.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::tk {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::runUntil;

// Records each lifecycle state it is told, in order.
class RecordingObserver : public AppLifecycleObserver {
 public:
  void didChangeAppLifecycleState(AppLifecycleState state) override { states.push_back(state); }
  std::vector<AppLifecycleState> states;
};

// windowVisible starts true, so the hidden-window check can only pass if the handler actually saw
// a hidden toplevel.
struct FirstFrameRecord {
  int count = 0;
  bool rootInstalled = false;
  bool windowVisible = true;
};

// Records how things stood at the moment of the first frame, then shows the toplevel. The test
// never shows the window itself, so the mapping awaited later comes from here.
void onFirstFrame(VdlView* view, gpointer data) {
  auto* record = static_cast<FirstFrameRecord*>(data);
  ++record->count;
  ContainerAppHost* host = vdl_view_get_host(view);
  record->rootInstalled = host && host->root();
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  record->windowVisible = gtk_widget_get_visible(toplevel);
  gtk_widget_show(toplevel);
}

TEST(EmbeddingTest, FirstFrameComesOnceAfterTheRootAndTheViewKeepsTheProject) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  VdlProject* project = vdl_project_new();
  vdl_project_set_app_library_path(project, "/nonexistent/lib/libapp.so");
  char first[] = "--one";
  char second[] = "two";
  char* arguments[] = {first, second, nullptr};
  vdl_project_set_entrypoint_arguments(project, arguments);
  second[0] = 'X';  // the project keeps its own copy

  VdlView* view = vdl_view_new(project);
  // The project is released right after the view is made. The pointer comparison that follows
  // relies on the view holding its own reference.
  g_object_unref(project);
  EXPECT_EQ(vdl_view_get_project(view), project);
  FirstFrameRecord record;
  g_signal_connect(view, "first-frame", G_CALLBACK(onFirstFrame), &record);
  gtk_widget_show(GTK_WIDGET(view));
  // The view is realized inside a window that is never shown, so the first frame must come while
  // the window is hidden.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_realize(GTK_WIDGET(view));

  ASSERT_TRUE(runUntil([&] { return record.count == 1; }));
  EXPECT_TRUE(record.rootInstalled);
  EXPECT_FALSE(record.windowVisible) << "the window stays hidden until the first frame";
  EXPECT_TRUE(vdl_view_has_drawn_first_frame(view));

  ContainerAppHost* host = vdl_view_get_host(view);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->arguments(), (std::vector<std::string>{"--one", "two"}));
  ASSERT_NE(host->root(), nullptr);
  EXPECT_EQ(host->root()->get_name(), "vdl_engine_failure") << "a missing library is shown, not hidden";

  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(window); }));
  // A second root after the first frame must not emit first-frame again, so the count stays at 1.
  host->runApp(std::make_unique<Gtk::Label>("second root"));
  runFor(100ms);
  EXPECT_EQ(record.count, 1);

  RecordingObserver observer;
  host->addLifecycleObserver(observer);
  // Destroying the window must leave detached as the last state the observer hears.
  gtk_widget_destroy(window);
  ASSERT_FALSE(observer.states.empty());
  EXPECT_EQ(observer.states.back(), AppLifecycleState::detached);
}

// With nothing set, the library path is lib/libapp.so beside the running executable, found through
// /proc/self/exe. The arguments are an empty, null-terminated array, and setting nullptr gives
// that same empty array again.
TEST(EmbeddingTest, TheProjectFindsTheApplicationBesideTheExecutable) {
  VdlProject* project = vdl_project_new();
  gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
  gchar* folder = g_path_get_dirname(executable);
  const std::string expected = std::string(folder) + "/lib/libapp.so";
  EXPECT_EQ(vdl_project_get_app_library_path(project), expected);
  ASSERT_NE(vdl_project_get_entrypoint_arguments(project), nullptr);
  EXPECT_EQ(vdl_project_get_entrypoint_arguments(project)[0], nullptr);
  vdl_project_set_entrypoint_arguments(project, nullptr);
  EXPECT_EQ(vdl_project_get_entrypoint_arguments(project)[0], nullptr);
  g_free(folder);
  g_free(executable);
  g_object_unref(project);
}

TEST(EmbeddingTest, TheViewIsAPluginRegistry) {
  VdlProject* project = vdl_project_new();
  // Sinks the floating view so this test holds a reference. gtk_widget_destroy then leaves it
  // alive until the unref.
  VdlView* view = VDL_VIEW(g_object_ref_sink(vdl_view_new(project)));
  g_object_unref(project);
  ASSERT_TRUE(VDL_IS_PLUGIN_REGISTRY(view));
  VdlPluginRegistrar* registrar =
      vdl_plugin_registry_get_registrar_for_plugin(VDL_PLUGIN_REGISTRY(view), "device_identity");
  EXPECT_EQ(vdl_plugin_registrar_get_view(registrar), GTK_WIDGET(view));
  EXPECT_STREQ(vdl_plugin_registrar_get_name(registrar), "device_identity");
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
  EXPECT_EQ(vdl_plugin_registrar_get_view(registrar), nullptr) << "the registrar does not keep the view";
  g_object_unref(registrar);
}

// Sets the given flag from its destructor, so the test can see that a replaced root was destroyed.
class TrackedLabel : public Gtk::Label {
 public:
  TrackedLabel(const char* text, bool& destroyed) : Gtk::Label(text), _destroyed(destroyed) {}
  ~TrackedLabel() override { _destroyed = true; }

 private:
  bool& _destroyed;
};

TEST(ContainerAppHostTest, FollowsTheWindowAndDetachesOnce) {
  Gtk::Window window;
  ContainerAppHost host(window, {"a"});
  RecordingObserver observer;
  // The same observer is added twice. Even so, detached is recorded exactly once after two detach
  // calls.
  host.addLifecycleObserver(observer);
  host.addLifecycleObserver(observer);
  EXPECT_EQ(host.lifecycleState(), AppLifecycleState::hidden);

  bool firstDestroyed = false;
  host.runApp(std::make_unique<TrackedLabel>("first", firstDestroyed));
  window.show();
  // The state depends on window focus, so resumed and inactive are both accepted.
  ASSERT_TRUE(runUntil([&] { return host.lifecycleState() != AppLifecycleState::hidden; }));
  EXPECT_TRUE(host.lifecycleState() == AppLifecycleState::resumed ||
              host.lifecycleState() == AppLifecycleState::inactive);

  host.runApp(std::make_unique<Gtk::Label>("second"));
  EXPECT_TRUE(firstDestroyed) << "a replaced root is destroyed";
  EXPECT_EQ(window.get_child(), host.root());

  window.hide();
  ASSERT_TRUE(runUntil([&] { return host.lifecycleState() == AppLifecycleState::hidden; }));

  host.detach();
  host.detach();
  EXPECT_EQ(host.root(), nullptr);
  EXPECT_EQ(window.get_child(), nullptr);
  // runApp after detach installs nothing.
  host.runApp(std::make_unique<Gtk::Label>("late"));
  EXPECT_EQ(host.root(), nullptr) << "nothing runs after detach";
  ASSERT_GE(observer.states.size(), 3u);
  EXPECT_EQ(observer.states.back(), AppLifecycleState::detached);
  EXPECT_EQ(std::count(observer.states.begin(), observer.states.end(), AppLifecycleState::detached), 1);
}

// An observer that removes itself during notification is told only once, and the observer after it
// is still told.
TEST(ContainerAppHostTest, ObserversMayLeaveWhileBeingTold) {
  Gtk::Window window;
  ContainerAppHost host(window, {});
  struct Leaving : AppLifecycleObserver {
    AppHost* host = nullptr;
    int calls = 0;
    void didChangeAppLifecycleState(AppLifecycleState) override {
      ++calls;
      host->removeLifecycleObserver(*this);
    }
  } leaving;
  leaving.host = &host;
  RecordingObserver staying;
  host.addLifecycleObserver(leaving);
  host.addLifecycleObserver(staying);
  host.detach();
  EXPECT_EQ(leaving.calls, 1);
  EXPECT_EQ(staying.states, std::vector<AppLifecycleState>{AppLifecycleState::detached});
  EXPECT_STREQ(lifecycleStateName(AppLifecycleState::detached), "detached");
}

}  // namespace
}  // namespace vdl::tk
