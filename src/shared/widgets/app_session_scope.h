#pragma once
// The inherited scope above every page through which a page reaches the run's
// session store and the company-validation operation. GTK-free.

#include <functional>
#include <memory>

#include "model/session/access_context.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"
#include "toolkit/ui/scope.h"

namespace vdl {

struct AppSessionScope {
  // Checks one company access with the service before it is adopted.
  using ValidateCompany = std::function<tk::Task<bool>(AccessContextPtr access)>;

  std::shared_ptr<MemorySessionStore> sessions;
  std::shared_ptr<const ValidateCompany> validateCompany;

  // The nearest scope around `at`, or nothing.
  static const AppSessionScope* maybeOf(Gtk::Widget& at) { return tk::InheritedScope<AppSessionScope>::maybeOf(at); }
  static void provide(Gtk::Widget& host, AppSessionScope scope) {
    tk::InheritedScope<AppSessionScope>::provide(host, std::move(scope));
  }
};

}  // namespace vdl
