/*
 * Tests CurrentLanguage's change notifications, its following of a listenable source through a
 * getter, and how choose hands a code to an optional keeper coroutine. FakeSettings notifies on
 * every change, even to the same code, which lets the tests check that CurrentLanguage itself
 * drops repeats. Heard records the current code at each notification.
 */
#include "core/localization/current_language.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/core/listenable.h"

namespace vdl {
namespace {

// A stand-in for the settings: a language code and a notification.
class FakeSettings : public tk::Listenable {
 public:
  // Notifies even when next equals the current code.
  void change(std::string next) {
    code = std::move(next);
    notifyListeners();
  }
  std::string code = "pt-PT";
};

struct Heard {
  explicit Heard(CurrentLanguage& language)
      : subscription(language, [this, &language] { codes.push_back(language.code()); }) {}
  // codes is declared before subscription, so the listener is removed before the vector it writes
  // to is destroyed.
  std::vector<std::string> codes;
  tk::ListenerSubscription subscription;
};

TEST(CurrentLanguage, NotifiesOnlyWhenTheNormalisedLanguageChanges) {
  CurrentLanguage language;
  Heard heard(language);
  EXPECT_EQ(language.code(), "pt-PT");
  language.set("pt-PT");   // unchanged
  language.set("en");
  language.set("en");      // unchanged
  language.set("xx-YY");   // unknown: the default language
  language.set("");
  // Only en and pt-PT are heard: xx-YY normalises to pt-PT, and "" gives pt-PT again, which is no
  // change.
  EXPECT_EQ(heard.codes, (std::vector<std::string>{"en", "pt-PT"}));
}

TEST(CurrentLanguage, FollowsItsSourceUntilTheSubscriptionEnds) {
  CurrentLanguage language;
  FakeSettings settings;
  settings.code = "gl";
  Heard heard(language);
  // nullptr as the keeper means choices are only adopted; resetting the returned handle stops the
  // following.
  auto following = language.follow(settings, [&] { return settings.code; }, nullptr);
  EXPECT_EQ(language.code(), "gl");  // adopted at once
  settings.change("nl");
  settings.change("nl");  // the source notifies for other reasons too
  following.reset();
  settings.change("fr");
  EXPECT_EQ(language.code(), "nl");
  EXPECT_EQ(heard.codes, (std::vector<std::string>{"gl", "nl"}));
}

TEST(CurrentLanguage, AChoiceGoesThroughTheKeeper) {
  CurrentLanguage language;
  FakeSettings settings;
  std::vector<std::string> kept;
  bool failStoring = false;
  // The keeper records each code, then stores it by changing settings, which the followed source
  // reports back. With failStoring set, it throws before storing, so neither settings nor the
  // language changes.
  auto following = language.follow(settings, [&] { return settings.code; },
                                    [&](std::string code) -> tk::Task<void> {
                                      kept.push_back(code);
                                      if (failStoring) throw std::runtime_error("not stored");
                                      settings.change(std::move(code));
                                      co_return;
                                    });
  tk::runUntilComplete(language.choose("de"));
  EXPECT_EQ(kept, std::vector<std::string>{"de"});
  EXPECT_EQ(language.code(), "de");

  // A failure to keep the choice reaches the caller; the language stays.
  failStoring = true;
  EXPECT_THROW(tk::runUntilComplete(language.choose("it")), std::runtime_error);
  EXPECT_EQ(language.code(), "de");
}

TEST(CurrentLanguage, WithoutAKeeperAChoiceIsOnlyAdopted) {
  CurrentLanguage language;
  tk::runUntilComplete(language.choose("eu"));
  EXPECT_EQ(language.code(), "eu");
}

}  // namespace
}  // namespace vdl
