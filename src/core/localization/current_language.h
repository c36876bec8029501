#pragma once
// The language the interface is shown in: what every translation reads and what
// translated texts listen to. Localization depends on this alone; the user's
// settings follow() it at start, feed every change of their language into it
// and keep a choice the user makes through choose().
//
// Usage:
//   auto& language = vdl::CurrentLanguage::instance();
//   AppTranslations::text(language.code(), source);
//   co_await language.choose("en");   // the keeper's failure reaches the caller

#include <functional>
#include <string>
#include <string_view>

#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

class CurrentLanguage : public tk::Listenable {
 public:
  // Stores a choice of the user; its source then reports the new code.
  using Keeper = std::function<tk::Task<void>(std::string code)>;

  CurrentLanguage();

  static CurrentLanguage& instance();

  // Always one of the AppLanguage codes ("pt-PT" until told otherwise).
  const std::string& code() const noexcept { return _code; }

  // Adopts `code`, normalised through AppLanguage::fromCode; notifies only when
  // the language changes.
  void set(std::string_view code);

  // Adopts `code()` of `source` now and after every notification of it, and hands
  // choices to `keeper`. Following ends with the returned subscription.
  tk::ListenerSubscription follow(tk::Listenable& source, std::function<std::string()> code, Keeper keeper);

  // A choice of the user: given to the keeper when there is one, else adopted.
  tk::Task<void> choose(std::string code);

 private:
  std::string _code;
  Keeper _keeper;
};

}  // namespace vdl
