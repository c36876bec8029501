/*
 * Tests MethodChannelRegistry dispatch and the device identity handler registered on it. invoke
 * returns a task that runUntilComplete drives; a channel or method without a handler fails with
 * MissingPluginException. The identity handler reads the first usable file from a list of
 * machine-id paths and answers with an id derived from that raw id and a key, never the raw id
 * itself.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "toolkit/core/device_identity_handler.h"
#include "toolkit/core/method_channel.h"

namespace vdl::tk {
namespace {

// Holds the channel name, the method name and the key that makes the derived id specific to one
// application.
const DeviceIdentityChannel kIdentity{"org.example.test/device_identity", "getId", "test-key"};

// g_file_open_tmp creates the file and returns its descriptor and path; the descriptor is closed
// so ofstream can write the contents, and the path is copied before g_free releases it.
std::string writeTemp(const std::string& contents) {
  gchar* path = nullptr;
  const int fd = g_file_open_tmp("machine-id-XXXXXX", &path, nullptr);
  close(fd);
  std::ofstream(path) << contents;
  std::string result = path;
  g_free(path);
  return result;
}

TEST(MethodChannel, MissingHandlerFails) {
  MethodChannelRegistry registry;
  EXPECT_THROW(runUntilComplete(registry.invoke(kIdentity.channel, kIdentity.method)), MissingPluginException);
}

TEST(MethodChannel, DeviceIdentityIsStableAppSpecificAndNeverTheRawId) {
  const std::string raw = "0123456789abcdef0123456789abcdef";
  const std::string file = writeTemp(raw + "\n");
  MethodChannelRegistry registry;
  // Paths are tried in order; the first does not exist, so the id comes from the temporary file.
  registerDeviceIdentityHandler(registry, kIdentity, {"/nonexistent/machine-id", file});
  const MethodValue first = runUntilComplete(registry.invoke(kIdentity.channel, kIdentity.method));
  const MethodValue second = runUntilComplete(registry.invoke(kIdentity.channel, kIdentity.method));
  ASSERT_TRUE(std::holds_alternative<std::string>(first));
  const std::string id = std::get<std::string>(first);
  EXPECT_EQ(first, second);
  // The id always has 64 characters, whatever the length of the raw machine id.
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(id.find(raw), std::string::npos);
  // The id is a pure function of raw id and key: matching both reproduces it, and changing either
  // changes it.
  EXPECT_EQ(id, applicationSpecificId(raw, kIdentity.key));
  EXPECT_NE(id, applicationSpecificId("another-machine", kIdentity.key));
  EXPECT_NE(id, applicationSpecificId(raw, "another-key")) << "the key sets the application apart";
  // Only the registered method answers on this channel; another method name still counts as
  // missing.
  EXPECT_THROW(runUntilComplete(registry.invoke(kIdentity.channel, "other")), MissingPluginException);
  g_remove(file.c_str());
}

TEST(MethodChannel, NoMachineIdIsAPlatformFailure) {
  // A file holding only whitespace gives no machine id, which ends in PlatformException rather
  // than MissingPluginException.
  const std::string blank = writeTemp("  \n");
  MethodChannelRegistry registry;
  registerDeviceIdentityHandler(registry, kIdentity, {blank});
  EXPECT_THROW(runUntilComplete(registry.invoke(kIdentity.channel, kIdentity.method)), PlatformException);
  g_remove(blank.c_str());
}

}  // namespace
}  // namespace vdl::tk
