// `cmake --install` of the test build into a temporary DESTDIR: the files it
// lays out, the desktop entry and AppStream metadata as the desktop's own
// validators see them, the manual pages, and every installed program started
// from there with nothing of the build tree on a search path: the application
// through its link in bin/ until its first frame, the checker, the sandbox
// (also without --data).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "build_config.h"
#include "packaging_support.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppId = "com.example.verdalo_app";
const std::set<std::string> kLanguages = {"ca", "de", "en", "es", "eu", "fr", "gl", "it", "nl", "pt_BR", "pt_PT"};

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TemporaryFolder("vdl-install");
    const auto result = installTree(VDL_BINARY_ROOT, folder->path());
    ASSERT_EQ(result.status, 0) << result.out;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override { ASSERT_NE(folder, nullptr); }

  static fs::path usr() { return folder->path() / "usr"; }
  static fs::path share() { return usr() / "share"; }
  // The folder that holds the real program and its lib/.
  static fs::path programFolder() { return fs::canonical(usr() / "bin" / "verdalo_app").parent_path(); }

  static TemporaryFolder* folder;
};

TemporaryFolder* InstallTest::folder = nullptr;

TEST_F(InstallTest, LaysOutTheProgramsDataAndDocumentation) {
  // The link is relative, so it survives the move from DESTDIR to its place.
  const fs::path link = usr() / "bin" / "verdalo_app";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
  EXPECT_EQ(programFolder().filename(), "verdalo");
  const fs::path expected[] = {
      programFolder() / "verdalo_app",
      programFolder() / "lib" / "libapp.so",
      programFolder() / "lib" / "libtoolkit.so",
      programFolder() / "lib" / "libtoolkit_icu.so",
      usr() / "bin" / "verdalo-check",
      usr() / "bin" / "verdalo-sandbox",
      share() / "verdalo-sandbox" / "demo.json",
      share() / "applications" / (std::string(kAppId) + ".desktop"),
      share() / "metainfo" / (std::string(kAppId) + ".metainfo.xml"),
      share() / "icons" / "hicolor" / "scalable" / "apps" / (std::string(kAppId) + ".svg"),
      share() / "icons" / "hicolor" / "symbolic" / "apps" / (std::string(kAppId) + "-symbolic.svg"),
      // The window icon comes from a PNG rendition, so start-up needs no SVG loader.
      share() / "icons" / "hicolor" / "48x48" / "apps" / (std::string(kAppId) + ".png"),
      share() / "man" / "man1" / "verdalo_app.1.gz",
      share() / "man" / "man1" / "verdalo-check.1.gz",
      share() / "man" / "man1" / "verdalo-sandbox.1.gz",
      share() / "doc" / "verdalo" / "copyright",
  };
  for (const auto& file : expected) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file << " is missing";
  }
  EXPECT_EQ(fs::status(programFolder() / "verdalo_app").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

// Installed files must not point back at the checkout or the build folder.
TEST_F(InstallTest, NothingReferencesTheSourceOrBuildFolder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder->path())) {
    if (!entry.is_regular_file() || fs::is_symlink(entry.path())) continue;
    const std::string text = readText(entry.path());
    if (text.starts_with("\x7f" "ELF")) {
      const auto dynamic = runCommand({"readelf", "-d", entry.path().string()});
      EXPECT_EQ(dynamic.out.find(VDL_BINARY_ROOT), std::string::npos) << entry.path() << " has a run path into the build";
      EXPECT_EQ(dynamic.out.find(VDL_SOURCE_ROOT), std::string::npos) << entry.path();
      continue;
    }
    if (entry.path().extension() == ".gz") continue;
    EXPECT_EQ(text.find(VDL_BINARY_ROOT), std::string::npos) << entry.path();
    EXPECT_EQ(text.find(VDL_SOURCE_ROOT), std::string::npos) << entry.path();
  }
}

TEST_F(InstallTest, DesktopEntryIsValidAndTranslated) {
  const fs::path entry = share() / "applications" / (std::string(kAppId) + ".desktop");
  const auto validation = runCommand({"desktop-file-validate", entry.string()});
  EXPECT_EQ(validation.status, 0) << validation.out;
  EXPECT_EQ(validation.out, "") << "desktop-file-validate has remarks";

  const std::string text = readText(entry);
  for (const char* line : {"Exec=verdalo_app\n", "Icon=com.example.verdalo_app\n",
                           "StartupWMClass=com.example.verdalo_app\n", "Categories=Office;\n", "Type=Application\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "no " << line;
  }
  // Every translatable key in every interface language, from the PO files.
  for (const char* key : {"GenericName", "Comment", "Keywords"}) {
    for (const auto& language : kLanguages) {
      EXPECT_NE(text.find(std::string(key) + "[" + language + "]="), std::string::npos) << key << " in " << language;
    }
  }
  EXPECT_NE(text.find("GenericName[en]=Waste Notes\n"), std::string::npos);
  EXPECT_NE(text.find("Keywords[de]=Begleitscheine;"), std::string::npos);
}

TEST_F(InstallTest, MetainfoIsValidTranslatedAndShowsKeptScreenshots) {
  const fs::path metainfo = share() / "metainfo" / (std::string(kAppId) + ".metainfo.xml");
  // No warning is kept: any remark of the validator fails here.
  const auto validation = runCommand({"appstreamcli", "validate", "--no-net", "--no-color", metainfo.string()});
  EXPECT_EQ(validation.status, 0) << validation.out;

  const std::string text = readText(metainfo);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">com.example.verdalo_app.desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(text.find("<content_rating type=\"oars-1.1\""), std::string::npos);
  EXPECT_NE(text.find("<release version=\"" + std::string(build::kVersion) + "\""), std::string::npos);
  for (const auto& language : kLanguages) {
    EXPECT_NE(text.find("<summary xml:lang=\"" + language + "\">"), std::string::npos) << language;
  }
  EXPECT_NE(text.find("<p xml:lang=\"fr\">Verdalo est le client de bureau"), std::string::npos);

  // Each screenshot named in the metadata is kept in the repository at 1280x720 at most.
  static const std::regex image(R"re(<image type="source" width="(\d+)" height="(\d+)">[^<]*/([^/<]+)</image>)re");
  int screenshots = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it, ++screenshots) {
    const fs::path kept = fs::path(VDL_SOURCE_ROOT) / "data" / "screenshots" / (*it)[3].str();
    ASSERT_TRUE(fs::is_regular_file(kept)) << kept;
    const auto identify = runCommand({"identify", "-format", "%m %w %h", kept.string()});
    EXPECT_EQ(identify.out, "PNG " + (*it)[1].str() + " " + (*it)[2].str()) << kept;
    EXPECT_LE(std::stoi((*it)[1].str()), 1280);
    EXPECT_LE(fs::file_size(kept), 400u * 1024) << kept << " is not optimised";
  }
  EXPECT_GE(screenshots, 1);
}

TEST_F(InstallTest, ManualPagesComeFromTheHelpText) {
  const auto check = runCommand({"zcat", (share() / "man" / "man1" / "verdalo-check.1.gz").string()});
  EXPECT_NE(check.out.find(".TH VERDALO-CHECK \"1\""), std::string::npos) << check.out.substr(0, 300);
  const auto sandbox = runCommand({"zcat", (share() / "man" / "man1" / "verdalo-sandbox.1.gz").string()});
  EXPECT_NE(sandbox.out.find("\\fB\\-\\-payload\\-form\\fR"), std::string::npos) << sandbox.out.substr(0, 600);
  for (const auto* page : {&check, &sandbox}) {
    for (const char* section : {"\n.SH SYNOPSIS\n", "\n.SH DESCRIPTION\n", "\n.SH \"EXIT STATUS\"\n"}) {
      EXPECT_NE(page->out.find(section), std::string::npos) << section << " missing from:\n" << page->out;
    }
  }
  EXPECT_NE(check.out.find("\n.SH OPTIONS\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"), std::string::npos) << check.out;
  // Each command is an entry of its own (a tagged paragraph), not a line of one
  // merged paragraph.
  for (const char* command : {"access\\-payload", "comid", "endpoint", "settings\\-load", "translate"}) {
    EXPECT_NE(check.out.find(std::string("\n.TP\n") + command + " "), std::string::npos)
        << command << " has no entry of its own:\n" << check.out;
  }
}

// The installed sandbox finds demo.json beside its installed place.
TEST_F(InstallTest, InstalledSandboxFindsItsData) {
  tk::GErrorPtr error;
  tk::GObjectPtr<GSubprocess> sandbox = tk::GObjectPtr<GSubprocess>::adopt(g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE), error.out(),
      (usr() / "bin" / "verdalo-sandbox").c_str(), "--port", "0", "--cert", VDL_BINARY_ROOT "/certs/server.pem",
      "--key", VDL_BINARY_ROOT "/certs/server-key.pem", nullptr));
  ASSERT_TRUE(sandbox) << error.message();
  tk::GObjectPtr<GDataInputStream> lines = tk::GObjectPtr<GDataInputStream>::adopt(
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(sandbox.get())));
  tk::GCharPtr first(g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr));
  EXPECT_TRUE(first.str().starts_with("verdalo-sandbox listening on https://127.0.0.1:")) << first.str();
  g_subprocess_send_signal(sandbox.get(), SIGTERM);
  g_subprocess_wait(sandbox.get(), nullptr, nullptr);
}

// Started through bin/verdalo_app, the installed program shows its window once
// the first frame is drawn, with the class the desktop entry names and its icon.
TEST_F(InstallTest, InstalledProgramOpensItsWindowThroughTheLink) {
  PrivateXServer xserver;
  const std::string dataDirs = share().string() + ":/usr/local/share:/usr/share";
  const std::map<std::string, std::string> display{{"DISPLAY", xserver.display()}};
  const std::string failure =
      runUntilWindowShown(usr() / "bin" / "verdalo_app", xserver.display(), dataDirs, [&](const std::string& window) {
        const auto wmClass = runCommand({"xprop", "-id", window, "WM_CLASS"}, display);
        EXPECT_NE(wmClass.out.find("\"com.example.verdalo_app\""), std::string::npos) << wmClass.out;
        const auto icon = runCommand({"xprop", "-id", window, "-notype", "_NET_WM_ICON"}, display);
        EXPECT_NE(icon.out.find("Icon ("), std::string::npos) << "no window icon: " << icon.out.substr(0, 200);
      });
  EXPECT_EQ(failure, "");
}

// The command-line programs start from the installed tree alone: the checker
// finds the toolkit in the application's private lib/ through its run path.
TEST_F(InstallTest, InstalledCommandLineProgramsStart) { expectCommandLineProgramsStart(usr(), true); }

}  // namespace
}  // namespace vdl::test
