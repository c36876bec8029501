/*
 * Tests AndroidDeviceIdentityProvider, which asks a method-channel registry for the device
 * identifier on deviceIdentityChannel(). A non-blank string comes back untouched. Every other
 * answer, a registry with no handler, a thrown PlatformException, or a handler on another channel
 * ends in an AccessProtocolException of kind deviceIdentity. The platform registry and the
 * derivation key are checked too: the registry for a stable value, the key for unchanged output on
 * a fixed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "features/auth/access_protocol_exception.h"
#include "features/auth/android_device_identity_provider.h"
#include "toolkit/core/device_identity_handler.h"
#include "toolkit/core/method_channel.h"
#include "toolkit/core/task.h"

namespace vdl {
namespace {

using tk::MethodValue;

// A registry answering the device-identity channel with a fixed value (or failure).
tk::MethodChannelRegistry answering(std::function<MethodValue(const std::string&)> answer) {
  tk::MethodChannelRegistry registry;
  registry.setHandler(deviceIdentityChannel().channel,
                      [answer](std::string method, MethodValue) -> tk::Task<MethodValue> { co_return answer(method); });
  return registry;
}

// Returns the failure kind, or nullopt when an identifier was returned.
std::optional<AuthFailureKind> failureOf(const tk::MethodChannelRegistry& registry) {
  AndroidDeviceIdentityProvider provider(registry);
  try {
    tk::runUntilComplete(provider.getCellularId());
    return std::nullopt;
  } catch (const AccessProtocolException& error) {
    return error.kind();
  }
}

TEST(DeviceIdentityProviderTest, ReturnsTheIdentifierAsReceived) {
  std::string askedMethod;
  const auto registry = answering([&](const std::string& method) {
    askedMethod = method;
    return MethodValue(std::string("  device-42 "));
  });
  AndroidDeviceIdentityProvider provider(registry);
  // The provider keeps the leading and trailing blanks of a non-blank answer.
  EXPECT_EQ(tk::runUntilComplete(provider.getCellularId()), "  device-42 ");
  EXPECT_EQ(askedMethod, "getAndroidId");
}

TEST(DeviceIdentityProviderTest, EveryMissingIdentifierIsADeviceIdentityFailure) {
  const tk::MethodChannelRegistry withoutHandler;
  EXPECT_EQ(failureOf(withoutHandler), AuthFailureKind::deviceIdentity);

  // Null, empty and blank-only strings, and the non-string alternatives integer, bool and double,
  // are all refused the same way.
  for (const MethodValue& value : {MethodValue(), MethodValue(std::string()), MethodValue(std::string(" \t\n")),
                                   MethodValue(std::int64_t{42}), MethodValue(true), MethodValue(1.5)}) {
    // value.index() names the variant alternative in the failure output.
    EXPECT_EQ(failureOf(answering([&](const std::string&) { return value; })), AuthFailureKind::deviceIdentity)
        << "alternative " << value.index();
  }

  tk::MethodChannelRegistry failing;
  failing.setHandler(deviceIdentityChannel().channel, [](std::string, MethodValue) -> tk::Task<MethodValue> {
    // A platform error thrown by the handler becomes a deviceIdentity failure rather than escaping
    // as PlatformException.
    throw tk::PlatformException("UNAVAILABLE", "no identifier");
    co_return MethodValue();
  });
  EXPECT_EQ(failureOf(failing), AuthFailureKind::deviceIdentity);

  // A handler on another channel does not answer this one.
  tk::MethodChannelRegistry otherChannel;
  otherChannel.setHandler("com.tarnix.verdalo/other", [](std::string, MethodValue) -> tk::Task<MethodValue> {
    co_return MethodValue(std::string("device-42"));
  });
  EXPECT_EQ(failureOf(otherChannel), AuthFailureKind::deviceIdentity);
}

TEST(DeviceIdentityProviderTest, DesktopPlatformAnswersWithAStableIdentifier) {
  // When deriveDeviceIdentifier gives nothing on this machine, the test checks the failure path
  // instead.
  if (!tk::deriveDeviceIdentifier(deviceIdentityChannel().key)) {
    // A machine without a machine id cannot sign in; the failure must say so.
    EXPECT_EQ(failureOf(tk::MethodChannelRegistry::platform()), AuthFailureKind::deviceIdentity);
    return;
  }
  // The default constructor uses the platform registry, so two calls must give the same non-empty
  // identifier.
  AndroidDeviceIdentityProvider provider;
  const auto first = tk::runUntilComplete(provider.getCellularId());
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(tk::runUntilComplete(provider.getCellularId()), first);
}

// The service knows a machine by this value: the default key must keep giving
// the identifiers earlier builds sent.
TEST(DeviceIdentityProviderTest, TheDefaultKeyKeepsEarlierIdentifiers) {
  // Pins the derived value for a fixed machine id that ends in a newline. Any change to the key or
  // to the derivation changes every identifier.
  EXPECT_EQ(tk::applicationSpecificId("0123456789abcdef0123456789abcdef\n", deviceIdentityChannel().key),
            "70bcc581dcb0fb19e2b8b7f5b3fc243ce14d8ae5814b64ca93112a3e2a485db6");
}

}  // namespace
}  // namespace vdl
