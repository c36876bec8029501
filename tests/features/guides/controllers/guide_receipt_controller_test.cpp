// Printing a guide on the receipt printer: the receipt reaches a printer on
// loopback exactly, one press prints once, and a refused connection, a printer
// that stops reading or no network printer give their messages and leave the
// controller ready for the next press.
#include "features/guides/receipt/guide_receipt_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "features/settings/loopback_printer.h"
#include "support/clogged_printer.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackPrinter;

// A fixed print time lets the received bytes be compared with guideReceipt built for the same
// time.
const LocalDateTime kPrintedAt{2026, 12, 16, 1, 30, 0, 0};

GuideDetail guide() {
  GuideDetailFields fields;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida";
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  fields.officialNumber = "PT/2024/000123";
  return GuideDetail(std::move(fields));
}

SettingsValues printerAt(int port, int paperWidth = 58) {
  SettingsValues settings;
  settings.printer = PrinterConnection::network;
  // The host is padded with spaces, and prints still succeed, so the host is used once trimmed.
  settings.host = " 127.0.0.1 ";
  settings.port = port;
  settings.paperWidth = paperWidth;
  return settings;
}

// This returns the outcome of one press run to completion, or nullopt when the press was ignored.
std::optional<ReceiptOutcome> printNow(GuideReceiptController& receipt, const SettingsValues& settings) {
  return tk::runUntilComplete(receipt.print(guide(), settings, kPrintedAt, {}));
}

TEST(GuideReceiptController, SendsTheReceiptOnceForADoublePress) {
  LoopbackPrinter printer;
  const auto receipt = std::make_shared<GuideReceiptController>();
  int notifications = 0;
  receipt->addListener([&] { ++notifications; });
  // The first print is not awaited, so the second press arrives while the controller is busy and
  // is ignored.
  auto first = receipt->print(guide(), printerAt(printer.port()), kPrintedAt, {});
  EXPECT_TRUE(receipt->busy()) << "busy from the press on, before anything is sent";
  EXPECT_EQ(tk::runUntilComplete(receipt->print(guide(), printerAt(printer.port()), kPrintedAt, {})), std::nullopt);
  EXPECT_EQ(tk::runUntilComplete(std::move(first)), ReceiptOutcome::sent);
  EXPECT_FALSE(receipt->busy());
  // The one print that ran produces both notifications.
  EXPECT_EQ(notifications, 2);
  ASSERT_TRUE(printer.waitForClose());
  // The printer receives exactly the receipt rendered for 58 wide paper.
  EXPECT_EQ(printer.received(), guideReceipt(guide(), 58, kPrintedAt, {}));
  EXPECT_STREQ(GuideReceiptController::message(ReceiptOutcome::sent), "Pedido de impressão enviado.");
}

TEST(GuideReceiptController, FailuresGiveThePrintMessageAndLeaveItReady) {
  int closedPort = 0;
  {
    LoopbackPrinter gone;
    closedPort = gone.port();
  }
  const auto receipt = std::make_shared<GuideReceiptController>();
  EXPECT_EQ(printNow(*receipt, printerAt(closedPort)), ReceiptOutcome::failed);
  EXPECT_FALSE(receipt->busy());

  // The stalled printer does not read and has a small receive buffer. The backend has a 300 ms
  // deadline and a connect function that clogs the link, so the print fails when the deadline
  // passes.
  LoopbackPrinter stalled(/*readAtOnce=*/false, /*receiveBuffer=*/4096);
  const auto clogged = std::make_shared<GuideReceiptController>(PrinterBackendIo(300ms, &testing::connectAndClog));
  EXPECT_EQ(printNow(*clogged, printerAt(stalled.port())), ReceiptOutcome::failed);
  EXPECT_FALSE(clogged->busy());
  // Reading starts only after the failure, to show the controller had already closed the
  // connection.
  stalled.startReading();
  EXPECT_TRUE(stalled.waitForClose()) << "the connection is closed at the deadline";
  EXPECT_STREQ(GuideReceiptController::message(ReceiptOutcome::failed),
               "Não foi possível imprimir. Verifique a impressora e as permissões.");

  // Ready again: the next press prints.
  LoopbackPrinter printer;
  // The same controller that failed first now prints, here on 80 wide paper.
  EXPECT_EQ(printNow(*receipt, printerAt(printer.port(), 80)), ReceiptOutcome::sent);
  ASSERT_TRUE(printer.waitForClose());
  EXPECT_EQ(printer.received(), guideReceipt(guide(), 80, kPrintedAt, {}));
}

TEST(GuideReceiptController, WithoutANetworkPrinterNothingIsSent) {
  const auto receipt = std::make_shared<GuideReceiptController>();
  SettingsValues bluetooth = printerAt(9100);
  bluetooth.printer = PrinterConnection::bluetooth;
  SettingsValues noHost = printerAt(9100);
  noHost.host = "   ";
  // A bluetooth printer, a blank host and default settings all give noPrinter, and the controller
  // is not left busy.
  for (const SettingsValues& settings : {bluetooth, noHost, SettingsValues()}) {
    EXPECT_EQ(printNow(*receipt, settings), ReceiptOutcome::noPrinter);
    EXPECT_FALSE(receipt->busy());
  }
  // Only the presence of this word in the noPrinter message is checked, not the full text.
  EXPECT_NE(std::string(GuideReceiptController::message(ReceiptOutcome::noPrinter)).find("Configurações"),
            std::string::npos);
}

}  // namespace
}  // namespace vdl
