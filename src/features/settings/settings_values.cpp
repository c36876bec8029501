/*
 * Converts settings to and from their stored JSON text. Encoding writes every member in a fixed
 * order through ordered_json. Decoding rejects text nested too deeply or not holding an object. It
 * then reads each member on its own, keeping the default for one that is missing, of the wrong
 * JSON type or out of range. One bad member never discards the others.
 */
#include "features/settings/settings_values.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/localization/app_language.h"
#include "model/text/text_rules.h"
#include "features/settings/json_nesting.h"

namespace vdl {

namespace {

// The single table behind both wireName and printerConnectionFromWireName, so the two directions
// always agree.
constexpr std::array<std::pair<PrinterConnection, std::string_view>, 3> kConnectionNames = {{
    {PrinterConnection::system, "system"},
    {PrinterConnection::network, "network"},
    {PrinterConnection::bluetooth, "bluetooth"},
}};

// A missing member or one of another JSON type gives empty text; for example "host": 42 yields "".
std::string textOrEmpty(const nlohmann::json& object, const char* member) {
  const auto it = object.find(member);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view wireName(PrinterConnection connection) {
  for (const auto& [value, name] : kConnectionNames) {
    if (value == connection) return name;
  }
  // Reached only for a value outside the table.
  return "network";
}

std::optional<PrinterConnection> printerConnectionFromWireName(std::string_view name) {
  for (const auto& [value, wire] : kConnectionNames) {
    if (wire == name) return value;
  }
  return std::nullopt;
}

std::optional<int> parsePrinterPort(std::string_view text) {
  // Blanks are trimmed before parsing: " 9100 " gives 9100, while "0" and "65536" give nothing.
  const auto value = text::parseInteger(text::trim(text));
  if (!value || *value < 1 || *value > 65535) return std::nullopt;
  return static_cast<int>(*value);
}

nlohmann::ordered_json toStoredJson(const SettingsValues& settings) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["language"] = settings.languageCode;
  json["theme"] = std::string(tk::wireName(settings.themeMode));
  json["printer"] = std::string(wireName(settings.printer));
  json["paperWidth"] = settings.paperWidth;
  json["host"] = settings.host;
  json["port"] = settings.port;
  json["bluetoothAddress"] = settings.bluetoothAddress;
  json["bluetoothName"] = settings.bluetoothName;
  return json;
}

std::string encodeStoredSettings(const SettingsValues& settings) {
  // Texts come from GTK entries (valid UTF-8); a stray byte must still not throw.
  return toStoredJson(settings).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<SettingsValues> tryDecodeStoredSettings(std::string_view text) {
  // The nesting check runs before the parser sees the text, so an overly deep text is never
  // parsed.
  if (!jsonNestingWithin(text)) return std::nullopt;
  // With exceptions disabled, malformed text parses to a discarded value, which is not an object
  // and so gives nothing below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  SettingsValues settings;

  const auto language = json.find("language");
  // Both branches go through AppLanguage::fromCode, so the stored code is always one it returns. A
  // non-string language is handled as an absent one.
  const auto& chosen = language != json.end() && language->is_string()
                           ? AppLanguage::fromCode(language->get_ref<const std::string&>())
                           : AppLanguage::fromCode(std::nullopt);
  settings.languageCode = std::string(chosen.code);

  const auto theme = json.find("theme");
  if (theme != json.end() && theme->is_string()) {
    // An unknown name falls back to system; a missing or non-string theme keeps the default of
    // SettingsValues.
    settings.themeMode = tk::themeModeFromWireName(theme->get<std::string>()).value_or(tk::ThemeMode::system);
  }
  const auto printer = json.find("printer");
  if (printer != json.end() && printer->is_string()) {
    settings.printer = printerConnectionFromWireName(printer->get<std::string>()).value_or(PrinterConnection::network);
  }
  // Any number equal to 58 (58.0 too) selects the narrow paper.
  const auto paper = json.find("paperWidth");
  // Any other width, including 58.5 or the text "58", leaves the default of 80.
  if (paper != json.end() && paper->is_number() && paper->get<double>() == 58.0) settings.paperWidth = 58;

  // Only a JSON integer counts as a port: 9100.0 and "9100" do not.
  const auto port = json.find("port");
  if (port != json.end() && port->is_number_integer()) {
    const auto value = port->get<std::int64_t>();
    // An integer out of range, such as 70000 or 0, keeps the default 9100.
    if (value >= 1 && value <= 65535) settings.port = static_cast<int>(value);
  }
  settings.host = textOrEmpty(json, "host");
  settings.bluetoothAddress = textOrEmpty(json, "bluetoothAddress");
  settings.bluetoothName = textOrEmpty(json, "bluetoothName");
  return settings;
}

}  // namespace vdl
