#ifndef RUNNER_PLUGIN_REGISTRANT_H_
#define RUNNER_PLUGIN_REGISTRANT_H_

#include "toolkit/ui/embedding.h"

// Registers the native plugins the application uses with the view.
void vdl_register_plugins(VdlPluginRegistry* registry);

#endif  // RUNNER_PLUGIN_REGISTRANT_H_
