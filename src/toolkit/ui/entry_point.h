#pragma once
// The contract between the engine and the application library (lib/libapp.so).
//
// The application library defines exactly one exported function:
//
//   extern "C" VDL_APP_EXPORT void vdl_app_entry_point(vdl::tk::AppHost* host);
//
// The engine calls it once, on the user-interface thread, when the view is
// realised. It must return quickly: asynchronous start-up work runs as a Task
// started with vdl::tk::spawn(), and ends with host->runApp(root). The window
// is shown only after the first frame that holds that root, so whatever the
// entry point awaits before runApp (loading the settings, for instance) is done
// before the user sees anything. `host` stays valid until the application is
// detached (see AppHost).

namespace vdl::tk {
class AppHost;
}

#define VDL_APP_EXPORT __attribute__((visibility("default")))

// The symbol name the engine looks up.
#define VDL_APP_ENTRY_POINT_SYMBOL "vdl_app_entry_point"

extern "C" {
typedef void (*VdlAppEntryPoint)(vdl::tk::AppHost* host);
VDL_APP_EXPORT void vdl_app_entry_point(vdl::tk::AppHost* host);
}
