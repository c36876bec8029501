#pragma once
// Mixed into page state objects that show translated texts: subscribes to the
// shared settings when the object is created, calls settingsChanged() on every
// notification, and unsubscribes when it is destroyed. The page decides in
// settingsChanged() whether it is still shown and what to refresh; its own
// state is not touched.
//
//   class LoginPage : public vdl::tk::Page, private vdl::SettingsListener {
//     void settingsChanged() override { if (!hasLeft()) retranslate(); }
//   };

#include "toolkit/core/listenable.h"

namespace vdl {

class SettingsController;

class SettingsListener {
 public:
  SettingsListener(const SettingsListener&) = delete;
  SettingsListener& operator=(const SettingsListener&) = delete;

 protected:
  // Listens to SettingsController::instance().
  SettingsListener();
  // Listens to the given settings (tests).
  explicit SettingsListener(SettingsController& settings);
  virtual ~SettingsListener();

  virtual void settingsChanged() = 0;

 private:
  tk::ListenerSubscription _subscription;
};

}  // namespace vdl
