// The release tree (cmake/BuildReleaseTree.cmake) as users get it, installed
// into a temporary DESTDIR and packaged with cpack: every program and library
// carries the hardening flags, every installed program starts with nothing of
// the build tree on a search path, and lintian --pedantic reports no error, no
// warning and no hardening tag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "packaging_support.h"

namespace vdl::test {
namespace {

namespace fs = std::filesystem;

// Every ELF file under `folder` carries the hardening, and the shipped ones are there.
void expectAllHardened(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& elf : elfFilesUnder(folder)) {
    names.insert(elf.filename().string());
    EXPECT_THAT(missingHardening(elf), ::testing::IsEmpty()) << elf;
  }
  for (const char* shipped : {"verdalo_app", "libapp.so", "libtoolkit.so", "libtoolkit_icu.so", "verdalo-check"}) {
    EXPECT_TRUE(names.contains(shipped)) << shipped << " was not found under " << folder;
  }
}

class ReleaseInstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TemporaryFolder("vdl-release-install");
    const auto result = installTree(VDL_RELEASE_TREE, folder->path());
    ASSERT_EQ(result.status, 0) << result.out;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override { ASSERT_NE(folder, nullptr); }
  static fs::path usr() { return folder->path() / "usr"; }

  static TemporaryFolder* folder;
};

TemporaryFolder* ReleaseInstallTest::folder = nullptr;

TEST_F(ReleaseInstallTest, EveryProgramAndLibraryIsHardened) {
  expectAllHardened(folder->path());
  EXPECT_TRUE(fs::is_regular_file(usr() / "bin" / "verdalo-sandbox"));
}

TEST_F(ReleaseInstallTest, EveryInstalledProgramStarts) {
  expectCommandLineProgramsStart(usr(), true);
  PrivateXServer xserver;
  const std::string dataDirs = (usr() / "share").string() + ":/usr/local/share:/usr/share";
  EXPECT_EQ(runUntilWindowShown(usr() / "bin" / "verdalo_app", xserver.display(), dataDirs, [](const std::string&) {}),
            "");
}

class ReleasePackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TemporaryFolder("vdl-release-deb");
    std::string log;
    package = packageTree(VDL_RELEASE_TREE, folder->path(), log);
    ASSERT_FALSE(package.empty()) << log;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(package.empty()) << "cpack wrote no .deb"; }

  static TemporaryFolder* folder;
  static fs::path package;
};

TemporaryFolder* ReleasePackageTest::folder = nullptr;
fs::path ReleasePackageTest::package;

TEST_F(ReleasePackageTest, LintianPedanticHasNoWarningAndNoHardeningTag) {
  const auto lintian = runCommand(
      {"lintian", "--pedantic", "--fail-on", "error,warning", "--tag-display-limit", "0", package.string()});
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
  EXPECT_EQ(lintian.out.find("W: "), std::string::npos) << lintian.out;
  EXPECT_EQ(lintian.out.find("hardening"), std::string::npos) << lintian.out;
}

// The packaged (stripped) binaries keep their hardening and start from the
// unpacked package alone.
TEST_F(ReleasePackageTest, PackagedProgramsAreHardenedAndStart) {
  const TemporaryFolder unpacked("vdl-release-unpacked");
  const auto extracted = runCommand({"dpkg-deb", "--extract", package.string(), unpacked.path().string()});
  ASSERT_EQ(extracted.status, 0) << extracted.out;
  expectAllHardened(unpacked.path());
  expectCommandLineProgramsStart(unpacked.path() / "usr", false);
}

}  // namespace
}  // namespace vdl::test
