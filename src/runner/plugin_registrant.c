#include "plugin_registrant.h"

void vdl_register_plugins(VdlPluginRegistry* registry) {
  // The application needs no native plugin on the desktop: the platform
  // services it uses are built into the toolkit.
  (void)registry;
}
