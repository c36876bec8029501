// `cpack -G DEB` of the test build: the package lintian accepts (every tag kept
// is overridden in data/debian/lintian-overrides with its reason), its
// dependencies come from the libraries the programs link, it holds the
// application without the sandbox, and its programs start from the unpacked
// package alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "build_config.h"
#include "packaging_support.h"

namespace vdl::test {
namespace {

namespace fs = std::filesystem;

class DebPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TemporaryFolder("vdl-deb");
    std::string log;
    package = packageTree(VDL_BINARY_ROOT, folder->path(), log);
    ASSERT_FALSE(package.empty()) << log;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(package.empty()) << "cpack wrote no .deb"; }

  static std::string field(const std::string& name) {
    const auto result = runCommand({"dpkg-deb", "--field", package.string(), name});
    EXPECT_EQ(result.status, 0) << result.out;
    return result.out;
  }

  static TemporaryFolder* folder;
  static fs::path package;
};

TemporaryFolder* DebPackageTest::folder = nullptr;
fs::path DebPackageTest::package;

TEST_F(DebPackageTest, LintianFindsNothingLeftUnexplained) {
  EXPECT_EQ(package.filename().string().rfind("verdalo_" + std::string(build::kVersion) + "_", 0), 0u)
      << package.filename();
  const auto lintian = runCommand({"lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", package.string()});
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
  EXPECT_EQ(lintian.out.find("W: "), std::string::npos) << lintian.out;
}

TEST_F(DebPackageTest, DependsOnTheLibrariesTheProgramsLink) {
  const std::string depends = field("Depends");
  // glib-networking and librsvg2-common are loaded at run time (TLS, SVG icons).
  for (const char* library : {"libgtk-3-0", "libgtkmm-3.0-1v5", "libsoup-3.0-0", "libxml2", "libicu72",
                              "glib-networking", "librsvg2-common"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
  }
  // The private libraries are found beside the program, not as packages.
  EXPECT_EQ(depends.find("libapp"), std::string::npos) << depends;
  EXPECT_EQ(field("Package"), "verdalo\n");
}

TEST_F(DebPackageTest, HoldsTheApplicationWithoutTheSandbox) {
  const auto contents = runCommand({"dpkg-deb", "--contents", package.string()});
  ASSERT_EQ(contents.status, 0) << contents.out;
  for (const char* file : {"./usr/bin/verdalo_app -> ", "/verdalo/lib/libapp.so", "./usr/bin/verdalo-check",
                           "./usr/share/applications/com.example.verdalo_app.desktop",
                           "./usr/share/man/man1/verdalo-check.1.gz", "./usr/share/doc/verdalo/copyright"}) {
    EXPECT_NE(contents.out.find(file), std::string::npos) << file;
  }
  EXPECT_EQ(contents.out.find("verdalo-sandbox"), std::string::npos) << contents.out;
}

TEST_F(DebPackageTest, ProgramsStartFromTheUnpackedPackage) {
  const TemporaryFolder unpacked("vdl-deb-unpacked");
  const auto extracted = runCommand({"dpkg-deb", "--extract", package.string(), unpacked.path().string()});
  ASSERT_EQ(extracted.status, 0) << extracted.out;
  expectCommandLineProgramsStart(unpacked.path() / "usr", false);
}

}  // namespace
}  // namespace vdl::test
