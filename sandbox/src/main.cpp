// verdalo-sandbox: a local HTTPS peer that speaks the service's `Access` and
// `Mob` operations with demonstration data and faults on demand.
//
//   verdalo-sandbox --cert DIR/server.pem --key DIR/server-key.pem [--port 8443]
//                   [--data FILE] [--payload-form alternate|element|text] [--quiet]
//   verdalo-sandbox --help | --version

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "demo_data.h"
#include "sandbox_server.h"
#include "toolkit/core/gobject_ptr.h"

namespace {

using vdl::sandbox::DemoData;

struct Arguments {
  gint port = 8443;
  gchar* cert = nullptr;
  gchar* key = nullptr;
  gchar* data = nullptr;
  gchar* payloadForm = nullptr;
  gboolean quiet = FALSE;
  gboolean version = FALSE;

  ~Arguments() {
    g_free(cert);
    g_free(key);
    g_free(data);
    g_free(payloadForm);
  }
};

// demo.json in the data folder beside the running program (the same relative
// place in the build tree and once installed); "" when the program's own path
// cannot be read.
std::string defaultDataFile() {
  const vdl::tk::GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
  if (!program) return "";
  const vdl::tk::GCharPtr folder(g_path_get_dirname(program.get()));
  return vdl::tk::GCharPtr(g_build_filename(folder.get(), VDL_SANDBOX_DATA_RELATIVE, "demo.json", nullptr)).str();
}

void printWelcome(const DemoData& data, int port) {
  std::printf("verdalo-sandbox listening on https://127.0.0.1:%d/service.asmx\n", port);
  std::printf("Sign in with a demonstration user (passwords in sandbox/README.md):\n");
  for (const auto& user : data.users) {
    if (user.fault) continue;
    std::string companies;
    for (const std::string& code : user.companies) {
      if (!companies.empty()) companies += "; ";
      companies += data.company(code)->name;
    }
    std::printf("  %-16s %s\n", user.username.c_str(), user.refused ? "always refused" : companies.c_str());
  }
  std::string faultUsers;
  for (const auto& user : data.users) {
    if (!user.fault) continue;
    faultUsers += faultUsers.empty() ? "" : ", ";
    faultUsers += user.username;
  }
  if (!faultUsers.empty()) std::printf("Fault users (every Mob answer faulty): %s\n", faultUsers.c_str());
  std::printf("Faults on demand: POST /control with JSON, e.g. {\"fault\":\"http500\",\"scope\":\"next\"}\n");
  std::printf("Press Ctrl+C to stop.\n");
  std::fflush(stdout);
}

// GIO's worker threads (TLS handshakes run on them) are ended before the
// process exits: a worker still alive at exit holds the TLS module's
// thread-local data, which the leak checker of sanitizer builds cannot read.
// A worker becomes "unused" only after idling for a moment, hence the wait.
void waitForWorkerThreads() {
  g_thread_pool_set_max_unused_threads(0);
  for (int attempt = 0; attempt < 100; ++attempt) {
    g_thread_pool_stop_unused_threads();
    GDir* tasks = g_dir_open("/proc/self/task", 0, nullptr);
    if (!tasks) return;
    bool workers = false;
    while (const char* task = g_dir_read_name(tasks)) {
      gchar* name = nullptr;
      const std::string path = std::string("/proc/self/task/") + task + "/comm";
      if (g_file_get_contents(path.c_str(), &name, nullptr, nullptr)) {
        workers = workers || g_str_has_prefix(name, "pool");
        g_free(name);
      }
    }
    g_dir_close(tasks);
    if (!workers) return;
    g_usleep(20 * 1000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  const GOptionEntry entries[] = {
      {"port", 'p', 0, G_OPTION_ARG_INT, &arguments.port, "Port on 127.0.0.1 (default 8443; 0 picks a free one)", "PORT"},
      {"cert", 0, 0, G_OPTION_ARG_FILENAME, &arguments.cert, "TLS certificate (PEM), e.g. build/certs/server.pem", "FILE"},
      {"key", 0, 0, G_OPTION_ARG_FILENAME, &arguments.key, "TLS private key (PEM), e.g. build/certs/server-key.pem", "FILE"},
      {"data", 0, 0, G_OPTION_ARG_FILENAME, &arguments.data,
       "Demonstration data (default: " VDL_SANDBOX_DATA_RELATIVE "/demo.json from the program's folder: the copy of "
       "sandbox/data/demo.json in the build tree, or the installed one)", "FILE"},
      {"payload-form", 0, 0, G_OPTION_ARG_STRING, &arguments.payloadForm,
       "How results travel: alternate (default), element or text", "FORM"},
      {"quiet", 'q', 0, G_OPTION_ARG_NONE, &arguments.quiet, "No line per request", nullptr},
      {"version", 'V', 0, G_OPTION_ARG_NONE, &arguments.version, "Show the version and exit", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  GOptionContext* context = g_option_context_new("- local HTTPS sandbox of the Verdalo service");
  g_option_context_add_main_entries(context, entries, nullptr);
  GError* error = nullptr;
  const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
  g_option_context_free(context);
  if (!parsed || argc > 1) {
    std::fprintf(stderr, "verdalo-sandbox: %s (see --help)\n", error ? error->message : "unexpected argument");
    g_clear_error(&error);
    return 2;
  }
  if (arguments.version) {
    std::printf("verdalo-sandbox %s\n", VDL_SANDBOX_VERSION);
    // A full disk or a closed output is a failure, not a version shown.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "verdalo-sandbox: cannot write to standard output\n");
      return 1;
    }
    return 0;
  }

  vdl::sandbox::ServerOptions options;
  options.port = arguments.port;
  options.certFile = arguments.cert ? arguments.cert : "";
  options.keyFile = arguments.key ? arguments.key : "";
  options.quiet = arguments.quiet;
  if (arguments.payloadForm) {
    const auto mode = vdl::sandbox::payloadModeFromName(arguments.payloadForm);
    if (!mode) {
      std::fprintf(stderr, "verdalo-sandbox: --payload-form must be alternate, element or text\n");
      return 2;
    }
    options.payloadMode = *mode;
  }
  const std::string dataFile = arguments.data ? arguments.data : defaultDataFile();

  // Signals are caught before the sandbox says it listens, so a stop request
  // that follows that line at once still ends it cleanly.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const auto quit = +[](gpointer loopPointer) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loopPointer));
    return G_SOURCE_CONTINUE;
  };
  const guint sigint = g_unix_signal_add(SIGINT, quit, loop);
  const guint sigterm = g_unix_signal_add(SIGTERM, quit, loop);
  const auto releaseLoop = [&] {
    g_source_remove(sigint);
    g_source_remove(sigterm);
    g_main_loop_unref(loop);
  };
  try {
    const DemoData data = vdl::sandbox::loadDemoData(dataFile);
    vdl::sandbox::SandboxServer server(data, options);
    server.start();
    printWelcome(data, server.port());
    g_main_loop_run(loop);
    std::printf("verdalo-sandbox stopped.\n");
    std::fflush(stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verdalo-sandbox: %s\n", e.what());
    releaseLoop();
    return 1;
  }
  releaseLoop();
  waitForWorkerThreads();
  return 0;
}
