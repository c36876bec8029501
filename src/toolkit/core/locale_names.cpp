/*
 * Answers calendar names, first weekdays and date formats through a function table that backend()
 * loads once from a module beside this library. When the load fails, each function falls back to
 * plain output: numbers for names, Monday as the first day, ISO text for dates and the text
 * unchanged. DateFormatter keeps its prepared handle behind a pimpl and frees it through the same
 * table.
 */
#include "toolkit/core/locale_names.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <filesystem>
#include <string>

#include "toolkit/core/locale_backend.h"

namespace vdl::tk {

namespace {

// Numbers stand in for names when the module cannot be loaded (a broken
// installation): the calendar stays usable, and the warning says why.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(std::to_string(i));
  return names;
}

const detail::LocaleBackend* loadBackend() {
  // The module sits beside the library this code is in.
  Dl_info self{};
  // dladdr on one of this library's own functions gives the file it was loaded from, and that
  // file's folder is where the module is looked for.
  if (dladdr(reinterpret_cast<const void*>(&loadBackend), &self) == 0 || self.dli_fname == nullptr) return nullptr;
  const std::string path = (std::filesystem::path(self.dli_fname).parent_path() / "libtoolkit_icu.so").string();
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  gpointer entry = nullptr;
  if (!module || !g_module_symbol(module, "vdl_tk_locale_backend", &entry) || !entry) {
    g_warning("calendar names unavailable from %s: %s", path.c_str(), g_module_error());
    if (module) g_module_close(module);
    return nullptr;
  }
  // Kept for the rest of the process, like any linked library.
  g_module_make_resident(module);
  return reinterpret_cast<decltype(&vdl_tk_locale_backend)>(entry)();
}

const detail::LocaleBackend* backend() {
  // The function-local static runs loadBackend only once. A nullptr result is cached as well, so a
  // missing module is warned about once and never retried.
  static const detail::LocaleBackend* const loaded = loadBackend();
  return loaded;
}

}  // namespace

std::vector<std::string> monthNames(std::string_view locale, NameWidth width, NameContext context) {
  // The fallback names are "1" to "12".
  return backend() ? backend()->monthNames(locale, width, context) : numbered(12);
}

std::vector<std::string> weekdayNames(std::string_view locale, NameWidth width, NameContext context) {
  return backend() ? backend()->weekdayNames(locale, width, context) : numbered(7);
}

int firstDayOfWeek(std::string_view locale) { return backend() ? backend()->firstDayOfWeek(locale) : 1; }

struct DateFormatter::Impl {
  void* handle = nullptr;
  ~Impl() {
    // A handle is set only when the backend loaded, so backend() is not null here.
    if (handle) backend()->deleteFormatter(handle);
  }
};

DateFormatter::DateFormatter(std::string_view locale, std::string_view skeleton) : _impl(std::make_unique<Impl>()) {
  if (backend()) _impl->handle = backend()->newFormatter(locale, skeleton);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::format(const Date& date) const {
  // A nullptr handle gives the ISO text instead. It comes from a missing backend or from a
  // skeleton that ICU has no format for.
  return _impl->handle ? backend()->format(_impl->handle, date.toDays()) : date.iso();
}

std::string formatDate(std::string_view locale, const Date& date, std::string_view skeleton) {
  // Prepares a formatter and discards it on every call.
  return DateFormatter(locale, skeleton).format(date);
}

std::string capitalizeFirst(std::string_view text, std::string_view locale) {
  return backend() ? backend()->capitalizeFirst(text, locale) : std::string(text);
}

}  // namespace vdl::tk
