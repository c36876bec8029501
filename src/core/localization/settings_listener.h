#pragma once
// Mixed into page state objects that show translated texts: subscribes to the
// current interface language when the object is created, calls
// settingsChanged() whenever it changes, and unsubscribes when it is destroyed.
// The page decides in settingsChanged() whether it is still shown and what to
// refresh; its own state is not touched.
//
//   class LoginPage : public vdl::tk::Page, private vdl::SettingsListener {
//     void settingsChanged() override { if (!hasLeft()) retranslate(); }
//   };

#include "toolkit/core/listenable.h"

namespace vdl {

class SettingsListener {
 public:
  SettingsListener(const SettingsListener&) = delete;
  SettingsListener& operator=(const SettingsListener&) = delete;

 protected:
  // Listens to CurrentLanguage::instance().
  SettingsListener();
  // Listens to the given source (tests).
  explicit SettingsListener(tk::Listenable& source);
  virtual ~SettingsListener();

  virtual void settingsChanged() = 0;

 private:
  tk::ListenerSubscription _subscription;
};

}  // namespace vdl
