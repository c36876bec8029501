#pragma once
// Prints the guide shown on "Detalhes da guia" on the network receipt printer
// of the settings, over the same raw TCP path as the test print. One receipt
// at a time: while one is on its way `busy` holds and another request is
// refused, so a double press prints once. GTK-free; the page owns it.
//
//   auto outcome = co_await receipt->print(detail, settings.values(), now, translate);
//   if (outcome) showMessage(tr(GuideReceiptController::message(*outcome)));

#include <memory>
#include <optional>
#include <string>

#include "model/common/local_date_time.h"
#include "model/guides/guide_detail.h"
#include "features/guides/receipt/guide_receipt.h"
#include "features/settings/printer_backend_io.h"
#include "features/settings/settings_values.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class ReceiptOutcome {
  sent,       // handed to the printer
  failed,     // connection, write or flush failed, or the time limit ran out
  noPrinter,  // no network printer with an address in the settings
};

class GuideReceiptController : public tk::ChangeNotifier,
                               public std::enable_shared_from_this<GuideReceiptController> {
 public:
  explicit GuideReceiptController(PrinterBackendIo printer = PrinterBackendIo());

  bool busy() const noexcept { return _busy; }
  bool disposed() const noexcept { return _disposed; }

  // A network connection with an address: the only printer this desktop can reach.
  static bool printerConfigured(const SettingsValues& settings);
  // The Portuguese source text the page shows for an outcome.
  static const char* message(ReceiptOutcome outcome);

  // Builds the receipt now and sends it. Nothing (and nothing sent) while
  // another receipt is printing or after dispose.
  tk::Task<std::optional<ReceiptOutcome>> print(const GuideDetail& detail, const SettingsValues& settings,
                                                const LocalDateTime& printedAt, const ReceiptTranslate& translate);

  void dispose();

 private:
  static tk::Task<std::optional<ReceiptOutcome>> send(std::shared_ptr<GuideReceiptController> self,
                                                      SettingsValues settings, std::string bytes);

  PrinterBackendIo _printer;
  bool _busy = false;
  bool _disposed = false;
};

}  // namespace vdl
