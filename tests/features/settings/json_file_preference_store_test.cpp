#include "features/settings/json_file_preference_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "features/settings/preference_file.h"
#include "features/settings/settings_controller.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl {
namespace {

namespace fs = std::filesystem;
using tk::runUntilComplete;

constexpr const char* kKey = SettingsController::kStorageKey;

class JsonFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdl-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    path = (root / "verdalo" / "preferences.json").string();
  }
  void TearDown() override { fs::remove_all(root); }

  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Every entry of the store's folder (to see that no temporary file is left).
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::shared_ptr<JsonFilePreferenceStore> open() { return runUntilComplete(JsonFilePreferenceStore::open(path)); }
  PreferenceStoreFailure openFailure() {
    try {
      open();
    } catch (const PreferenceStoreException& error) {
      return error.kind();
    }
    ADD_FAILURE() << "open did not fail";
    return PreferenceStoreFailure::unreadable;
  }

  fs::path root;
  std::string path;
};

TEST_F(JsonFileStoreTest, MissingFileIsAnEmptyStoreAndTheFirstWriteCreatesItPrivately) {
  auto store = open();
  EXPECT_EQ(store->getString(kKey), std::nullopt);
  EXPECT_FALSE(fs::exists(path));  // reading creates nothing

  ASSERT_TRUE(runUntilComplete(store->setString(kKey, R"({"language":"en"})")));
  EXPECT_EQ(store->getString(kKey), R"({"language":"en"})");
  EXPECT_EQ(open()->getString(kKey), R"({"language":"en"})");

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
}

TEST_F(JsonFileStoreTest, WritesKeepOtherEntriesAndRunInIssueOrder) {
  write(path, R"({"other.key": [1, 2], "verdalo.preferences.v1": "old"})");
  auto store = open();
  // Both writes are under way at once; the second waits for the first.
  std::vector<std::string> finished;
  const auto writeAndRecord = [](std::shared_ptr<JsonFilePreferenceStore> target, std::string key,
                                 std::string value, std::vector<std::string>& order) -> tk::Task<void> {
    EXPECT_TRUE(co_await target->setString(key, value));
    order.push_back(value);
  };
  tk::spawn(writeAndRecord(store, kKey, "one", finished));
  tk::spawn(writeAndRecord(store, "second.key", "two", finished));
  ASSERT_TRUE(tk::testing::runUntil([&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<std::string>{"one", "two"}));

  const auto json = nlohmann::ordered_json::parse(read(path));
  EXPECT_EQ(json.dump(), R"({"other.key":[1,2],"verdalo.preferences.v1":"one","second.key":"two"})");
}

TEST_F(JsonFileStoreTest, UnusableFileIsSetAsideOnceAndTheNextWriteSucceeds) {
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  const std::string nestedInMember = "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}";
  const std::string oversized = "{\"a\":\"" + std::string(kPreferenceFileLimit, 'x') + "\"}";
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"empty", ""},
      {"cut short by a crash", "{\"verdalo.preferences.v1\": "},
      {"garbage", "\x7f\x45\x4c\x46 not json"},
      {"an array", R"(["not", "an", "object"])"},
      {"100,000 levels of nesting", nested},
      {"an object nested too deep inside", nestedInMember},
      {"above 1 MiB", oversized},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(path).parent_path());
    write(path, c.contents);
    auto store = open();
    EXPECT_TRUE(store->wasReset());
    EXPECT_EQ(store->getString(kKey), std::nullopt);
    ASSERT_TRUE(store->setAsideAs().has_value());
    const fs::path aside = *store->setAsideAs();
    EXPECT_EQ(aside.parent_path(), fs::path(path).parent_path());
    EXPECT_EQ(aside.filename().string().rfind("preferences.json.unreadable-", 0), 0u) << aside;
    EXPECT_EQ(read(aside), c.contents);  // nothing lost
    EXPECT_FALSE(fs::exists(path));

    ASSERT_TRUE(runUntilComplete(store->setString(kKey, "next")));
    auto reopened = open();
    EXPECT_FALSE(reopened->wasReset());
    EXPECT_EQ(reopened->getString(kKey), "next");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"preferences.json", aside.filename().string()}));
  }
}

TEST_F(JsonFileStoreTest, AFileOfExactly1MiBIsStillRead) {
  const std::string head = "{\"verdalo.preferences.v1\":\"kept\",\"pad\":\"";
  write(path, head + std::string(kPreferenceFileLimit - head.size() - 2, 'x') + "\"}");
  ASSERT_EQ(fs::file_size(path), kPreferenceFileLimit);
  auto store = open();
  EXPECT_FALSE(store->wasReset());
  EXPECT_EQ(store->getString(kKey), "kept");
}

TEST_F(JsonFileStoreTest, FileThatCannotBeReadIsLeftAsItIs) {
  write(fs::path(path) / "inside", "kept");  // a folder where the file belongs
  EXPECT_EQ(openFailure(), PreferenceStoreFailure::unreadable);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
  EXPECT_EQ(read(fs::path(path) / "inside"), "kept");

  if (geteuid() != 0) {  // root reads whatever the permissions say
    fs::remove_all(path);
    write(path, "{}");
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(openFailure(), PreferenceStoreFailure::unreadable);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
  }
}

TEST_F(JsonFileStoreTest, ValueThatIsNotATextIsReportedOnRead) {
  write(path, R"({"verdalo.preferences.v1": {"language": "en"}})");
  auto store = open();
  try {
    store->getString(kKey);
    FAIL() << "no failure";
  } catch (const PreferenceStoreException& error) {
    EXPECT_EQ(error.kind(), PreferenceStoreFailure::wrongType);
  }
}

TEST_F(JsonFileStoreTest, FailedReplaceKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  write(path, R"({"verdalo.preferences.v1":"previous"})");
  auto store = open();
  // The file is replaced by a rename; a non-empty folder in its place makes that fail.
  fs::remove(path);
  write(fs::path(path) / "keep", "kept");
  EXPECT_FALSE(runUntilComplete(store->setString(kKey, "next")));
  EXPECT_EQ(store->getString(kKey), "previous");
  EXPECT_EQ(read(fs::path(path) / "keep"), "kept");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
}

TEST_F(JsonFileStoreTest, WriteCutShortNeverReachesTheFile) {
  const std::string previous = R"({"verdalo.preferences.v1":"previous"})";
  write(path, previous);
  auto store = open();
  // A disk that fills up half-way: writes beyond 512 bytes fail (EFBIG), as root too.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  rlimit small = oldLimit;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool stored = runUntilComplete(store->setString(kKey, std::string(4096, 'x')));
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(stored);
  EXPECT_EQ(read(path), previous);
  EXPECT_EQ(store->getString(kKey), "previous");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
}

TEST_F(JsonFileStoreTest, StaleTemporaryFilesOfKilledWritersAreRemovedAtStart) {
  const std::string settings = R"({"verdalo.preferences.v1":"kept"})";
  write(path, settings);
  const auto before = fs::last_write_time(path);
  // A writer that has exited: its process id is free.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);

  const fs::path folder = fs::path(path).parent_path();
  const std::string prefix = ".preferences.json.verdalo-save-";
  const std::vector<std::string> stale = {
      prefix + std::to_string(gone) + "-Ab12Cd",
      prefix + "4194305-Zz09Qq",  // above any possible process id
  };
  const std::vector<std::string> kept = {
      prefix + std::to_string(getpid()) + "-Ab12Cd",  // a writer still running
      prefix + "4194305-Zz09Qq.bak",
      prefix + "x4194305-Zz09Qq",
      ".preferences.json.backup",  // the older temporary naming could not tell this one apart
      ".preferences.json.Xy34Wv",
      ".preferences.json.Ab12Cd7",
      "notes.txt",
  };
  for (const auto& name : stale) write(folder / name, R"({"verdalo.pref)");
  for (const auto& name : kept) write(folder / name, "mine");

  EXPECT_EQ(open()->getString(kKey), "kept");
  std::vector<std::string> expected = kept;
  expected.push_back("preferences.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(), expected);
  EXPECT_EQ(read(path), settings);
  EXPECT_EQ(fs::last_write_time(path), before);
  for (const auto& name : kept) EXPECT_EQ(read(folder / name), "mine") << name;
}

TEST_F(JsonFileStoreTest, SettingsLoadAndSaveThroughTheFile) {
  write(path, R"({"verdalo.preferences.v1":"{\"language\":\"nl\",\"port\":9300}"})");
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  runUntilComplete(settings.load());
  EXPECT_EQ(settings.languageCode(), "nl");
  EXPECT_EQ(settings.port(), 9300);

  settings.setHost("192.0.2.10");
  runUntilComplete(settings.save());
  SettingsController reloaded(JsonFilePreferenceStore::provider(path));
  runUntilComplete(reloaded.load());
  EXPECT_EQ(reloaded.values(), settings.values());

  // A store that refuses the write: the save fails, the change stays in memory.
  fs::remove(path);
  write(fs::path(path) / "keep", "");
  EXPECT_THROW(runUntilComplete(settings.setLanguage("en")), SettingsException);
  EXPECT_EQ(settings.languageCode(), "en");
}

TEST_F(JsonFileStoreTest, CorruptFileGivesDefaultsOnceAndTheNextSaveSucceeds) {
  write(path, "garbage");
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  runUntilComplete(settings.load());
  EXPECT_EQ(settings.values(), SettingsValues{});
  EXPECT_TRUE(settings.resetNoticePending());

  runUntilComplete(settings.setLanguage("fr"));
  SettingsController reloaded(JsonFilePreferenceStore::provider(path));
  runUntilComplete(reloaded.load());
  EXPECT_EQ(reloaded.languageCode(), "fr");
  EXPECT_FALSE(reloaded.resetNoticePending());
  // The original and the new file, nothing else.
  EXPECT_EQ(folderEntries().size(), 2u);
}

TEST_F(JsonFileStoreTest, ADirectoryInPlaceOfTheFileFailsEverySaveAndIsNotMoved) {
  write(fs::path(path) / "inside", "kept");
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  EXPECT_THROW(runUntilComplete(settings.load()), PreferenceStoreException);
  // As before: the save fails on the store that cannot be read.
  EXPECT_THROW(runUntilComplete(settings.setLanguage("en")), PreferenceStoreException);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
  EXPECT_EQ(read(fs::path(path) / "inside"), "kept");
}

}  // namespace
}  // namespace vdl
