// The project: where the application library is and what its entry point gets.
#include "toolkit/ui/embedding.h"

#include "toolkit/core/gobject_ptr.h"

// Both strings are owned by the project and freed in finalize; entrypoint_arguments is always a
// NULL-terminated vector, never null, because init and the setter store an empty vector in place
// of nothing, so callers can loop until the terminating null.
struct _VdlProject {
  GObject parent_instance;
  gchar** entrypoint_arguments;
  gchar* app_library_path;
};

// GLib's type-definition macros cast the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
G_DEFINE_TYPE(VdlProject, vdl_project, G_TYPE_OBJECT)
#pragma GCC diagnostic pop

namespace {

// lib/libapp.so in the folder of the running executable; relative to the
// working directory only when the executable's path cannot be read.
gchar* defaultAppLibraryPath() {
  // Reads the executable's own path from /proc; for /opt/app/bin/runner the folder is /opt/app/bin
  // and the result is /opt/app/bin/lib/libapp.so.
  vdl::tk::GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return g_build_filename("lib", "libapp.so", nullptr);
  vdl::tk::GCharPtr folder(g_path_get_dirname(executable.get()));
  return g_build_filename(folder.get(), "lib", "libapp.so", nullptr);
}

}  // namespace

// Frees the two owned strings before chaining to the parent's finalize.
static void vdl_project_finalize(GObject* object) {
  VdlProject* self = VDL_PROJECT(object);
  g_strfreev(self->entrypoint_arguments);
  g_free(self->app_library_path);
  G_OBJECT_CLASS(vdl_project_parent_class)->finalize(object);
}

static void vdl_project_class_init(VdlProjectClass* klass) { G_OBJECT_CLASS(klass)->finalize = vdl_project_finalize; }

static void vdl_project_init(VdlProject* self) {
  self->entrypoint_arguments = g_new0(gchar*, 1);
  self->app_library_path = defaultAppLibraryPath();
}

VdlProject* vdl_project_new(void) { return VDL_PROJECT(g_object_new(VDL_TYPE_PROJECT, nullptr)); }

void vdl_project_set_entrypoint_arguments(VdlProject* project, char** argv) {
  g_return_if_fail(VDL_IS_PROJECT(project));
  g_strfreev(project->entrypoint_arguments);
  // Copies the caller's argv, so the project never holds the caller's memory; a null argv becomes
  // an empty vector.
  project->entrypoint_arguments = argv ? g_strdupv(argv) : g_new0(gchar*, 1);
}

// Returns the internal vector, which the caller must not free; it stays valid until the next set
// or finalize.
gchar** vdl_project_get_entrypoint_arguments(VdlProject* project) {
  g_return_val_if_fail(VDL_IS_PROJECT(project), nullptr);
  return project->entrypoint_arguments;
}

const gchar* vdl_project_get_app_library_path(VdlProject* project) {
  g_return_val_if_fail(VDL_IS_PROJECT(project), nullptr);
  return project->app_library_path;
}

// A null path is refused and the old path is kept; otherwise the copy replaces it.
void vdl_project_set_app_library_path(VdlProject* project, const gchar* path) {
  g_return_if_fail(VDL_IS_PROJECT(project));
  g_return_if_fail(path != nullptr);
  g_free(project->app_library_path);
  project->app_library_path = g_strdup(path);
}
