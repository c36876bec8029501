/*
 * Keeps one process-wide interface language code, always normalised through AppLanguage, and
 * notifies listeners only when it changes. follow() ties it to a listenable source and stores the
 * keeper that choose() hands the user's choices to.
 */
#include "core/localization/current_language.h"

#include <utility>

#include "core/localization/app_language.h"

namespace vdl {

CurrentLanguage::CurrentLanguage() : _code(AppLanguage::fromCode(std::nullopt).code) {}

CurrentLanguage& CurrentLanguage::instance() {
  static CurrentLanguage language;
  return language;
}

void CurrentLanguage::set(std::string_view code) {
  const std::string_view normalised = AppLanguage::fromCode(code).code;
  // Codes that normalise to the current one return here, so repeated or equivalent codes notify no
  // one.
  if (normalised == _code) return;
  _code = std::string(normalised);
  notifyListeners();
}

tk::ListenerSubscription CurrentLanguage::follow(tk::Listenable& source, std::function<std::string()> code,
                                                 Keeper keeper) {
  // The keeper is stored before the first set(), so a listener woken by that set() can already use
  // choose().
  _keeper = std::move(keeper);
  set(code());
  return tk::ListenerSubscription(source, [this, code = std::move(code)] { set(code()); });
}

tk::Task<void> CurrentLanguage::choose(std::string code) {
  if (!_keeper) {
    set(code);
    co_return;
  }
  // A copy: the keeper may be replaced while the choice is being stored.
  const Keeper keeper = _keeper;
  co_await keeper(std::move(code));
}

}  // namespace vdl
