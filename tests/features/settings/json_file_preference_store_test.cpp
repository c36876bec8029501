/*
 * Checks a store that keeps string values under keys in one JSON object file, and the settings
 * controller that saves through it. Each test gets a fresh folder from mkdtemp, with the store's
 * file two levels down so the store must create its own folder. Opening and writing are tasks,
 * driven to completion on the event loop by runUntilComplete, which also rethrows their
 * exceptions. An unusable file (bad JSON, too large or deep, not a regular file, not readable) is
 * moved aside once, and the next write makes a new file. The last test checks that readOrderedJson
 * agrees with the library parser.
 */
#include "features/settings/json_file_preference_store.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "features/settings/ordered_json_reader.h"
#include "features/settings/preference_file.h"
#include "features/settings/settings_controller.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl {
namespace {

namespace fs = std::filesystem;
using tk::runUntilComplete;
using namespace std::chrono_literals;

// The expected dump in WritesKeepOtherEntriesAndRunInIssueOrder shows this key equals the member
// name the hand-written files below use.
constexpr const char* kKey = SettingsController::kStorageKey;

class JsonFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so pattern then names the created folder.
    char pattern[] = "/tmp/vdl-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The store's folder does not exist yet; the first write must create it.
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
    // Binary mode writes the bytes exactly as given, with no newline conversion.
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
  // Blocks on the event loop until the open finishes; a failure surfaces here as an exception.
  std::shared_ptr<JsonFilePreferenceStore> open() { return runUntilComplete(JsonFilePreferenceStore::open(path)); }
  // As open(), failing instead of hanging should the read wait for something.
  std::shared_ptr<JsonFilePreferenceStore> openWithin(std::chrono::milliseconds limit) {
    std::shared_ptr<JsonFilePreferenceStore> opened;
    bool done = false;
    // The task writes into locals by reference; they outlive it because this function waits for it
    // or ends the process.
    tk::spawn([](std::string at, std::shared_ptr<JsonFilePreferenceStore>& out, bool& finished) -> tk::Task<void> {
      out = co_await JsonFilePreferenceStore::open(at);
      finished = true;
    }(path, opened, done));
    // A FIFO or a link to a device could make a read wait for ever; the bounded wait turns that
    // into a failure.
    if (!tk::testing::runUntil([&] { return done; }, limit)) {
      ADD_FAILURE() << "opening the store waited";
      std::_Exit(1);  // the read is stuck on a worker thread for good
    }
    return opened;
  }
  PreferenceStoreFailure openFailure() {
    // Returns the kind of the expected failure; after recording a missing failure it returns
    // unreadable only so the function has a value.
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
  // Opening a missing file gives an empty store and leaves the disk untouched.
  EXPECT_FALSE(fs::exists(path));  // reading creates nothing

  ASSERT_TRUE(runUntilComplete(store->setString(kKey, R"({"language":"en"})")));
  EXPECT_EQ(store->getString(kKey), R"({"language":"en"})");
  // A new store on the same path reads back what the first one wrote.
  EXPECT_EQ(open()->getString(kKey), R"({"language":"en"})");

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The file is private to its owner, the folder too, as the next check shows.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The folder holds only the file: no temporary file from the write is left behind.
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
  // Both tasks start before the loop runs, so the two writes are pending at the same time.
  tk::spawn(writeAndRecord(store, kKey, "one", finished));
  tk::spawn(writeAndRecord(store, "second.key", "two", finished));
  ASSERT_TRUE(tk::testing::runUntil([&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<std::string>{"one", "two"}));

  const auto json = nlohmann::ordered_json::parse(read(path));
  // Parsing and dumping makes the check independent of the file's spacing. The existing members
  // keep their places, the updated key stays second, and the new key comes last.
  EXPECT_EQ(json.dump(), R"({"other.key":[1,2],"verdalo.preferences.v1":"one","second.key":"two"})");
}

TEST_F(JsonFileStoreTest, UnusableFileIsSetAsideOnceAndTheNextWriteSucceeds) {
  // The nested array is 200,000 bytes of brackets; the member case nests only 40 levels, but
  // inside an object.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  const std::string nestedInMember = "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}";
  // 6 bytes open the object and the string and 2 close them, so the file is kPreferenceFileLimit
  // plus 8 bytes.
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
    // Each case starts with no folder, so the entries checked at its end belong to it alone.
    fs::remove_all(fs::path(path).parent_path());
    write(path, c.contents);
    auto store = open();
    EXPECT_TRUE(store->wasReset());
    EXPECT_EQ(store->getString(kKey), std::nullopt);
    ASSERT_TRUE(store->setAsideAs().has_value());
    const fs::path aside = *store->setAsideAs();
    EXPECT_EQ(aside.parent_path(), fs::path(path).parent_path());
    // rfind at position 0 is a prefix check on the set-aside name.
    EXPECT_EQ(aside.filename().string().rfind("preferences.json.unreadable-", 0), 0u) << aside;
    // The set-aside copy keeps the unusable file byte for byte.
    EXPECT_EQ(read(aside), c.contents);  // nothing lost
    EXPECT_FALSE(fs::exists(path));

    ASSERT_TRUE(runUntilComplete(store->setString(kKey, "next")));
    auto reopened = open();
    EXPECT_FALSE(reopened->wasReset());
    EXPECT_EQ(reopened->getString(kKey), "next");
    // After the write the folder holds exactly the new file and the one set-aside copy.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"preferences.json", aside.filename().string()}));
  }
}

TEST_F(JsonFileStoreTest, AFileOfExactly1MiBIsStillRead) {
  const std::string head = "{\"verdalo.preferences.v1\":\"kept\",\"pad\":\"";
  // The padding is the limit minus the head minus 2 for the closing quote and brace, so the file
  // is exactly kPreferenceFileLimit bytes.
  write(path, head + std::string(kPreferenceFileLimit - head.size() - 2, 'x') + "\"}");
  ASSERT_EQ(fs::file_size(path), kPreferenceFileLimit);
  auto store = open();
  EXPECT_FALSE(store->wasReset());
  EXPECT_EQ(store->getString(kKey), "kept");
}

TEST_F(JsonFileStoreTest, AFolderInPlaceOfTheFileIsLeftAsItIs) {
  // A folder with content sits where the file belongs.
  write(fs::path(path) / "inside", "kept");
  // A folder is neither read nor moved aside: the open fails and the folder keeps its content.
  EXPECT_EQ(openFailure(), PreferenceStoreFailure::unreadable);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
  EXPECT_EQ(read(fs::path(path) / "inside"), "kept");
}

TEST_F(JsonFileStoreTest, ValueThatIsNotATextIsReportedOnRead) {
  write(path, R"({"verdalo.preferences.v1": {"language": "en"}})");
  auto store = open();
  try {
    // The wrong type shows up when the value is read, not when the store opens.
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
  // Removing the file and putting a non-empty folder there makes the rename that replaces the file
  // fail.
  write(fs::path(path) / "keep", "kept");
  EXPECT_FALSE(runUntilComplete(store->setString(kKey, "next")));
  // A failed write leaves the value in memory as it was.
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
  // SIGXFSZ is ignored so the write beyond the limit fails with an error instead of ending the
  // process.
  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  rlimit small = oldLimit;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool stored = runUntilComplete(store->setString(kKey, std::string(4096, 'x')));
  // Limit and handler are restored before the checks, so they and the teardown run without them.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(stored);
  // The previous file is byte for byte unchanged: the partial write never replaced it.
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
  // The child exits at once; waitpid reaps it, so its process id belongs to no running process.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);

  const fs::path folder = fs::path(path).parent_path();
  const std::string prefix = ".preferences.json.verdalo-save-";
  const std::vector<std::string> stale = {
      prefix + std::to_string(gone) + "-Ab12Cd",
      prefix + "4194305-Zz09Qq",  // above any possible process id
  };
  // These names differ from the stale pattern: a live process id, an extra suffix, a letter before
  // the id, or another form altogether.
  const std::vector<std::string> kept = {
      prefix + std::to_string(getpid()) + "-Ab12Cd",  // a writer still running
      prefix + "4194305-Zz09Qq.bak",
      prefix + "x4194305-Zz09Qq",
      ".preferences.json.backup",  // the older temporary naming could not tell this one apart
      ".preferences.json.Xy34Wv",
      ".preferences.json.Ab12Cd7",
      "notes.txt",
  };
  // The stale files hold a partial JSON text, so reading one would fail the open.
  for (const auto& name : stale) write(folder / name, R"({"verdalo.pref)");
  for (const auto& name : kept) write(folder / name, "mine");

  EXPECT_EQ(open()->getString(kKey), "kept");
  std::vector<std::string> expected = kept;
  expected.push_back("preferences.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(), expected);
  EXPECT_EQ(read(path), settings);
  // An unchanged write time shows the clean-up did not rewrite the settings file.
  EXPECT_EQ(fs::last_write_time(path), before);
  for (const auto& name : kept) EXPECT_EQ(read(folder / name), "mine") << name;
}

TEST_F(JsonFileStoreTest, SettingsLoadAndSaveThroughTheFile) {
  // The settings are one JSON string inside the file's member, hence the escaped quotes.
  write(path, R"({"verdalo.preferences.v1":"{\"language\":\"nl\",\"port\":9300}"})");
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  runUntilComplete(settings.load());
  EXPECT_EQ(settings.languageCode(), "nl");
  EXPECT_EQ(settings.port(), 9300);

  settings.setHost("192.0.2.10");
  runUntilComplete(settings.save());
  SettingsController reloaded(JsonFilePreferenceStore::provider(path));
  runUntilComplete(reloaded.load());
  // Everything saved reads back equal in a new controller.
  EXPECT_EQ(reloaded.values(), settings.values());

  // A store that refuses the write: the save fails, the change stays in memory.
  fs::remove(path);
  // A folder in place of the file makes the next write fail.
  write(fs::path(path) / "keep", "");
  // The store's refusal reaches the caller as a SettingsException, yet the new language is kept in
  // memory.
  EXPECT_THROW(runUntilComplete(settings.setLanguage("en")), SettingsException);
  EXPECT_EQ(settings.languageCode(), "en");
}

TEST_F(JsonFileStoreTest, CorruptFileGivesDefaultsOnceAndTheNextSaveSucceeds) {
  write(path, "garbage");
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  runUntilComplete(settings.load());
  // An unreadable file gives the default values and raises the reset notice.
  EXPECT_EQ(settings.values(), SettingsValues{});
  EXPECT_TRUE(settings.resetNoticePending());

  runUntilComplete(settings.setLanguage("fr"));
  SettingsController reloaded(JsonFilePreferenceStore::provider(path));
  runUntilComplete(reloaded.load());
  EXPECT_EQ(reloaded.languageCode(), "fr");
  // The file written after the reset is read normally, so the notice is not raised again.
  EXPECT_FALSE(reloaded.resetNoticePending());
  // The original and the new file, nothing else.
  EXPECT_EQ(folderEntries().size(), 2u);
}

TEST_F(JsonFileStoreTest, ADirectoryInPlaceOfTheFileFailsEverySaveAndIsNotMoved) {
  write(fs::path(path) / "inside", "kept");
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  // A folder at the path is not set aside, so loading fails and the store's own exception reaches
  // the caller.
  EXPECT_THROW(runUntilComplete(settings.load()), PreferenceStoreException);
  // As before: the save fails on the store that cannot be read.
  EXPECT_THROW(runUntilComplete(settings.setLanguage("en")), PreferenceStoreException);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
  EXPECT_EQ(read(fs::path(path) / "inside"), "kept");
}


TEST_F(JsonFileStoreTest, AnythingButARegularFileIsSetAsideUnreadAndTheNextWriteSucceeds) {
  const fs::path folder = fs::path(path).parent_path();
  // The FIFO behind a link lives outside the store's folder, so moving the link aside cannot touch
  // it.
  const fs::path fifo = root / "elsewhere" / "fifo";
  const auto makeFifo = [](const fs::path& at) {
    fs::create_directories(at.parent_path());
    ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
  };
  const auto makeSocket = [](const fs::path& at) {
    // Binding a Unix socket creates the socket file; closing the descriptor leaves the file in
    // place.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address must fit in sun_path with its terminating zero before strcpy copies it.
    ASSERT_LT(at.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, at.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a FIFO", makeFifo},
      {"a link to a FIFO", [&](const fs::path& at) { makeFifo(fifo); fs::create_symlink(fifo, at); }},
      {"a socket", makeSocket},
      {"a link to a device that never ends", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are removed and the store's folder recreated, so each case begins empty.
    fs::remove_all(folder);
    fs::remove_all(fifo.parent_path());
    fs::create_directories(folder);
    c.make(path);
    const bool isLink = fs::is_symlink(path);

    auto store = openWithin(10s);
    EXPECT_TRUE(store->wasReset());
    ASSERT_TRUE(store->setAsideAs().has_value());
    const fs::path aside = *store->setAsideAs();
    EXPECT_EQ(aside.filename().string().rfind("preferences.json.unreadable-", 0), 0u) << aside;
    EXPECT_EQ(fs::is_symlink(aside), isLink);  // the link itself was moved, not what it names
    // symlink_status makes a dangling link count as present, so this proves the link itself is
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    ASSERT_TRUE(runUntilComplete(store->setString(kKey, "next")));
    // The new file is a regular file, not something written through a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(openWithin(10s)->getString(kKey), "next");
    // The FIFO behind the link is still a FIFO, untouched by the store.
    if (isLink && fs::exists(fifo)) {
      EXPECT_TRUE(fs::is_fifo(fifo));
    }
  }
  // The settings start on the defaults with the notice the other set-aside files give.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A FIFO at the path shows the controller treats it like the other set-aside files.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  SettingsController settings(JsonFilePreferenceStore::provider(path));
  runUntilComplete(settings.load());
  EXPECT_TRUE(settings.resetNoticePending());
  EXPECT_NO_THROW(runUntilComplete(settings.setLanguage("en")));
}

// Root reads whatever the permissions say: as root, the test runs itself again
// as an ordinary user.
TEST_F(JsonFileStoreTest, AFileTheUserMayNotReadIsSetAsideNeverWrittenThroughAndTheNextSaveSucceeds) {
  // The root run relaunches only this test under an unprivileged user and group with no extra
  // groups; without setpriv on the path the test is skipped.
  if (geteuid() == 0) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter =
        "--gtest_filter=JsonFileStoreTest.AFileTheUserMayNotReadIsSetAsideNeverWrittenThroughAndTheNextSaveSucceeds";
    gchar* found = g_find_program_in_path("setpriv");
    if (found == nullptr) GTEST_SKIP() << "running as root without setpriv";
    std::vector<std::string> args = {found, "--reuid=65534", "--regid=65534", "--clear-groups", self, filter};
    g_free(found);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out,
                             nullptr, &status, nullptr));
    // Standard error is discarded, so the output checked is the child's test report.
    const std::string output = out;
    g_free(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // Requiring one passed test means a child that skipped the test fails here.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return;
  }
  const fs::path secret = root / "elsewhere" / "secret.json";
  const std::string stored = R"({"verdalo.preferences.v1":"{\"language\":\"en\"}"})";
  const struct {
    const char* name;
    bool link;
  } cases[] = {{"mode 000", false}, {"a link to a file the user may not read", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(path).parent_path());
    fs::remove_all(secret.parent_path());
    // In the link case the unreadable file lives outside the store's folder and the link sits at
    // the path.
    const fs::path file = c.link ? secret : fs::path(path);
    write(file, stored);
    fs::permissions(file, fs::perms::none);
    if (c.link) {
      fs::create_directories(fs::path(path).parent_path());
      fs::create_symlink(secret, path);
    }

    SettingsController settings(JsonFilePreferenceStore::provider(path));
    runUntilComplete(settings.load());
    // Permission denied counts as unusable: defaults with the reset notice.
    EXPECT_TRUE(settings.resetNoticePending());
    EXPECT_EQ(settings.values(), SettingsValues{});
    EXPECT_NO_THROW(runUntilComplete(settings.setLanguage("fr")));

    SettingsController reloaded(JsonFilePreferenceStore::provider(path));
    runUntilComplete(reloaded.load());
    EXPECT_EQ(reloaded.languageCode(), "fr");
    EXPECT_FALSE(reloaded.resetNoticePending());
    // The path is a regular file again, not the link, so the new settings were not written through
    // it.
    EXPECT_FALSE(fs::is_symlink(path));
    // The unreadable file is still there as it was: moved aside, or untouched behind the link.
    const auto entries = folderEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The sorted entries are the file and one set-aside name that extends it, so entries[1] is the
    // set-aside copy; in the link case the secret file is checked.
    const fs::path kept = c.link ? secret : fs::path(path).parent_path() / entries[1];
    // Read permission is restored only to compare the content.
    fs::permissions(kept, fs::perms::owner_read);
    EXPECT_EQ(read(kept), stored);
  }
}

TEST_F(JsonFileStoreTest, ManyMembersKeepTheirOrderAndASaveNeverWritesWhatTheNextStartRefuses) {
  // About the size of the limit in small members: written indented it would pass it.
  std::string text = "{\"" + std::string(kKey) + "\":\"old\"";
  std::size_t members = 0;
  // Members of the form "k0":0 are added until within 300 bytes of the limit, so thousands of
  // small members make the file.
  while (text.size() < kPreferenceFileLimit - 300) {
    const std::string number = std::to_string(members++);
    text += ",\"k" + number + "\":" + number;
  }
  text += "}";
  write(path, text);
  auto store = open();
  EXPECT_FALSE(store->wasReset());
  EXPECT_EQ(store->getString(kKey), "old");

  ASSERT_TRUE(runUntilComplete(store->setString(kKey, "new")));
  // The rewritten file stays within the limit, so the save writes compact JSON.
  EXPECT_LE(fs::file_size(path), kPreferenceFileLimit);
  auto reopened = open();
  EXPECT_FALSE(reopened->wasReset());
  EXPECT_EQ(reopened->getString(kKey), "new");
  const auto json = readOrderedJson(read(path)).value_or(nullptr);
  ASSERT_TRUE(json.is_object());
  EXPECT_EQ(json.size(), members + 1);
  // The member after the settings key is k0, with value 0, and the last member holds members minus
  // 1.
  EXPECT_EQ(std::next(json.begin())->get<std::size_t>(), 0u);  // first after the settings
  EXPECT_EQ(json.back().get<std::size_t>(), members - 1);

  // A value the file cannot take: refused, and the file and the store stay as they were.
  const std::string before = read(path);
  // The file was within 301 bytes of the limit; a member of 400 x's plus its name, quotes, colon
  // and comma adds 414, so the write is refused.
  EXPECT_FALSE(runUntilComplete(reopened->setString("other.key", std::string(400, 'x'))));
  EXPECT_EQ(read(path), before);
  EXPECT_EQ(reopened->getString("other.key"), std::nullopt);
  // The refusal leaves the store usable for writes that fit.
  EXPECT_TRUE(runUntilComplete(reopened->setString(kKey, "newer")));
  EXPECT_EQ(open()->getString(kKey), "newer");
}

TEST(OrderedJsonReaderTest, ReadsAsTheLibraryParserDoes) {
  const std::string texts[] = {
      R"({"b":1,"a":[true,null,{"z":"ü","y":-2.5}],"c":{}})",
      R"({"a":1,"b":2,"a":3})",  // a repeated name: the last value, in the first place
      R"([1,"two",[3]])",
      R"("text")",
      "  42  ",
  };
  for (const auto& text : texts) {
    const auto read = readOrderedJson(text);
    ASSERT_TRUE(read.has_value()) << text;
    // Both readers are compared on their compact dump, so members, order and values must all
    // agree.
    EXPECT_EQ(read->dump(), nlohmann::ordered_json::parse(text).dump()) << text;
  }
  // Each malformed text must give nullopt, not throw.
  for (const std::string bad : {"", "{", R"({"a":1,})", "{} {}", "[1,2", "\"\xff\"", "nul"}) {
    EXPECT_EQ(readOrderedJson(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace vdl
