#pragma once
// Pieces of the embedding shared between its files; not for the application.

#include "toolkit/ui/embedding.h"

namespace vdl::tk {
class ContainerAppHost;
}

VdlPluginRegistrar* vdl_plugin_registrar_new(GtkWidget* view, const gchar* name);

// The host running inside the view once it is realised, else nullptr (tests).
vdl::tk::ContainerAppHost* vdl_view_get_host(VdlView* view);
