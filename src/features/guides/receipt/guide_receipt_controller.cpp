/*
 * Prints guide receipts one at a time. print checks busy, dispose and configuration synchronously,
 * builds the bytes while the caller's detail is still valid, and marks itself busy before
 * notifying. It then hands over to the static send with a shared owner, so the controller outlives
 * the printer call. send maps any std::exception from the printer to failed, clears busy and
 * notifies unless disposed.
 */
#include "features/guides/receipt/guide_receipt_controller.h"

#include <utility>

#include "model/text/source_text.h"
#include "model/text/text_rules.h"

namespace vdl {

namespace {

// Wraps a ready result in a task, so early exits return the same type without waiting.
tk::Task<std::optional<ReceiptOutcome>> immediately(std::optional<ReceiptOutcome> outcome) { co_return outcome; }

}  // namespace

GuideReceiptController::GuideReceiptController(PrinterBackendIo printer) : _printer(std::move(printer)) {}

bool GuideReceiptController::printerConfigured(const SettingsValues& settings) {
  // Only a network printer with a non-blank host counts.
  return settings.printer == PrinterConnection::network && !text::isBlank(settings.host);
}

const char* GuideReceiptController::message(ReceiptOutcome outcome) {
  switch (outcome) {
    case ReceiptOutcome::sent:
      return N_("Pedido de impressão enviado.");
    case ReceiptOutcome::failed:
      return N_("Não foi possível imprimir. Verifique a impressora e as permissões.");
    case ReceiptOutcome::noPrinter:
      break;
  }
  return N_("Não há impressora de rede configurada. Escolha «Rede (IP)» e indique o endereço em Configurações.");
}

tk::Task<std::optional<ReceiptOutcome>> GuideReceiptController::print(const GuideDetail& detail,
                                                                       const SettingsValues& settings,
                                                                       const LocalDateTime& printedAt,
                                                                       const ReceiptTranslate& translate) {
  // Checked and built before the first wait: the caller's detail may go away.
  if (_busy || _disposed) return immediately(std::nullopt);
  if (!printerConfigured(settings)) return immediately(ReceiptOutcome::noPrinter);
  _busy = true;
  notifyListeners();
  std::string bytes = guideReceipt(detail, settings.paperWidth, printedAt, translate);
  // print is not itself a coroutine, so its reference arguments are used only before it returns.
  // send takes settings and bytes by value, so its coroutine frame owns them. shared_from_this
  // requires the controller to be owned by a shared pointer.
  return send(shared_from_this(), settings, std::move(bytes));
}

tk::Task<std::optional<ReceiptOutcome>> GuideReceiptController::send(std::shared_ptr<GuideReceiptController> self,
                                                                      SettingsValues settings, std::string bytes) {
  ReceiptOutcome outcome = ReceiptOutcome::sent;
  try {
    co_await self->_printer.print(settings, std::move(bytes));
  } catch (const std::exception&) {
    outcome = ReceiptOutcome::failed;
  }
  self->_busy = false;
  // After dispose, busy is still cleared but no listener is told.
  if (!self->_disposed) self->notifyListeners();
  co_return outcome;
}

void GuideReceiptController::dispose() {
  if (_disposed) return;
  _disposed = true;
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
