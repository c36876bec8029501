#pragma once
// The user's settings as one value, and their stored form: one JSON object text
// with the members language, theme, printer, paperWidth, host, port,
// bluetoothAddress and bluetoothName, in that order.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/core/theme_mode.h"

namespace vdl {

// How receipts reach the printer.
enum class PrinterConnection { system, network, bluetooth };

// "system", "network", "bluetooth".
std::string_view wireName(PrinterConnection connection);
std::optional<PrinterConnection> printerConnectionFromWireName(std::string_view name);

struct SettingsValues {
  static constexpr int kDefaultPort = 9100;
  static constexpr int kDefaultPaperWidth = 80;

  std::string languageCode = "pt-PT";  // always one of the AppLanguage codes
  tk::ThemeMode themeMode = tk::ThemeMode::system;
  PrinterConnection printer = PrinterConnection::network;
  int paperWidth = kDefaultPaperWidth;  // 58 or 80 (mm)
  std::string host;
  int port = kDefaultPort;              // 1..65535
  std::string bluetoothAddress;         // kept as loaded; not used on the desktop
  std::string bluetoothName;

  bool operator==(const SettingsValues&) const = default;
};

// A port typed by the user: an integer from 1 to 65535 (blanks around it
// allowed); nothing otherwise.
std::optional<int> parsePrinterPort(std::string_view text);

// The stored object, members in their fixed order.
nlohmann::ordered_json toStoredJson(const SettingsValues& settings);
std::string encodeStoredSettings(const SettingsValues& settings);

// Reads a stored text member by member, repairing each one on its own (an unknown
// language becomes "pt-PT", an unknown theme `system`, an out-of-range port 9100,
// ...). A text that is not a JSON object (or is nested deeper than any text we
// write) gives nothing.
std::optional<SettingsValues> tryDecodeStoredSettings(std::string_view text);

}  // namespace vdl
