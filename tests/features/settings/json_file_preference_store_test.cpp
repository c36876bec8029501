#include "features/settings/json_file_preference_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  const auto writeAndRecord = [](std::shared_ptr<JsonFilePreferenceStore> store, std::string key,
                                 std::string value, std::vector<std::string>& finished) -> tk::Task<void> {
    EXPECT_TRUE(co_await store->setString(key, value));
    finished.push_back(value);
  };
  tk::spawn(writeAndRecord(store, kKey, "one", finished));
  tk::spawn(writeAndRecord(store, "second.key", "two", finished));
  ASSERT_TRUE(tk::testing::runUntil([&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<std::string>{"one", "two"}));

  const auto json = nlohmann::ordered_json::parse(read(path));
  EXPECT_EQ(json.dump(), R"({"other.key":[1,2],"verdalo.preferences.v1":"one","second.key":"two"})");
}

TEST_F(JsonFileStoreTest, StoreThatCannotBeReadIsAClearFailureAndIsLeftAsItIs) {
  write(path, "{\"verdalo.preferences.v1\": ");  // cut short by a crash of another writer
  EXPECT_EQ(openFailure(), PreferenceStoreFailure::malformed);
  write(path, R"(["not", "an", "object"])");
  EXPECT_EQ(openFailure(), PreferenceStoreFailure::malformed);
  EXPECT_EQ(read(path), R"(["not", "an", "object"])");

  fs::remove(path);
  fs::create_directories(path);  // a folder where the file belongs
  EXPECT_EQ(openFailure(), PreferenceStoreFailure::unreadable);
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

TEST_F(JsonFileStoreTest, LeftoverTemporaryFileOfACrashIsIgnored) {
  write(path, R"({"verdalo.preferences.v1":"kept"})");
  write(fs::path(path).parent_path() / ".preferences.json.Ab12Cd", R"({"verdalo.pref)");
  EXPECT_EQ(open()->getString(kKey), "kept");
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

}  // namespace
}  // namespace vdl
