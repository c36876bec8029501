// The plugin registry interface that the view implements, and the registrar it
// hands to each plugin.
#include "toolkit/ui/embedding.h"

// GLib's type-definition macros cast the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
G_DEFINE_INTERFACE(VdlPluginRegistry, vdl_plugin_registry, G_TYPE_OBJECT)
#pragma GCC diagnostic pop

static void vdl_plugin_registry_default_init(VdlPluginRegistryInterface* iface) { (void)iface; }

// Checks the registry and name, then forwards to the get_registrar_for_plugin function of the
// interface that the registry's class implements; on a failed check GLib logs a critical and
// nullptr is returned.
VdlPluginRegistrar* vdl_plugin_registry_get_registrar_for_plugin(VdlPluginRegistry* registry, const gchar* name) {
  g_return_val_if_fail(VDL_IS_PLUGIN_REGISTRY(registry), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  return VDL_PLUGIN_REGISTRY_GET_IFACE(registry)->get_registrar_for_plugin(registry, name);
}

struct _VdlPluginRegistrar {
  GObject parent_instance;
  // GLib sets this to nullptr when the view is finalized, through the weak pointer added in
  // vdl_plugin_registrar_new.
  GtkWidget* view;  // weak: cleared when the view goes
  gchar* name;
};

// GLib's type-definition macros cast the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
G_DEFINE_TYPE(VdlPluginRegistrar, vdl_plugin_registrar, G_TYPE_OBJECT)
#pragma GCC diagnostic pop

static void vdl_plugin_registrar_dispose(GObject* object) {
  VdlPluginRegistrar* self = VDL_PLUGIN_REGISTRAR(object);
  // Removing the weak pointer keeps GLib from writing into this registrar after it is freed;
  // clearing the field makes a repeated dispose do nothing.
  if (self->view) {
    g_object_remove_weak_pointer(G_OBJECT(self->view), reinterpret_cast<gpointer*>(&self->view));
    self->view = nullptr;
  }
  G_OBJECT_CLASS(vdl_plugin_registrar_parent_class)->dispose(object);
}

static void vdl_plugin_registrar_finalize(GObject* object) {
  // The name is owned by the registrar, copied with g_strdup when it was made.
  g_free(VDL_PLUGIN_REGISTRAR(object)->name);
  G_OBJECT_CLASS(vdl_plugin_registrar_parent_class)->finalize(object);
}

static void vdl_plugin_registrar_class_init(VdlPluginRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = vdl_plugin_registrar_dispose;
  G_OBJECT_CLASS(klass)->finalize = vdl_plugin_registrar_finalize;
}

static void vdl_plugin_registrar_init(VdlPluginRegistrar* self) { (void)self; }

// Made by the view; not part of the public API.
VdlPluginRegistrar* vdl_plugin_registrar_new(GtkWidget* view, const gchar* name) {
  // The caller owns the one reference g_object_new returns.
  auto* self = VDL_PLUGIN_REGISTRAR(g_object_new(VDL_TYPE_PLUGIN_REGISTRAR, nullptr));
  self->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&self->view));
  self->name = g_strdup(name);
  return self;
}

// No reference is added; once the view is finalized this gives nullptr.
GtkWidget* vdl_plugin_registrar_get_view(VdlPluginRegistrar* registrar) {
  g_return_val_if_fail(VDL_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->view;
}

// The string belongs to the registrar and lives until it is finalized.
const gchar* vdl_plugin_registrar_get_name(VdlPluginRegistrar* registrar) {
  g_return_val_if_fail(VDL_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->name;
}
