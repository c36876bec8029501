/*
 * Checks that AccessConfiguration accepts an HTTPS endpoint only when it is already in its normal
 * form, and otherwise refuses it with an AuthFailureKind. It also checks that an optional extra CA
 * file must be an absolute path to a loadable PEM certificate. The refusal helper turns
 * construction into either nullopt or the kind of the failure. A last test traces how EndpointUri
 * parses and normalises each part of one URI.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "build_config.h"
#include "features/auth/access_configuration.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/endpoint_uri.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl {
namespace {

// On acceptance this also checks that the endpoint is kept exactly as written, and then returns
// nullopt. Otherwise it returns the kind of the AccessProtocolException.
std::optional<AuthFailureKind> refusal(const std::string& setting, const std::string& caFile = "") {
  try {
    AccessConfiguration configuration(setting, caFile);
    EXPECT_EQ(configuration.endpoint(), setting);
    return std::nullopt;
  } catch (const AccessProtocolException& error) {
    return error.kind();
  }
}

TEST(AccessConfigurationTest, AcceptsHttpsUrlsInNormalForm) {
  // Each accepted form uses a lower-case scheme and host, no written default port, upper-case
  // escapes and no dot segments. A query is allowed.
  for (const char* setting : {
           "https://localhost:8443/service.asmx",
           "https://localhost:8443/service.asmx?tenant=a&x=%2F",
           "https://service.example.org/service.asmx",
           "https://service.example.org",
           "https://127.0.0.1:1/service.asmx",
           "https://[::1]:65535/service.asmx",
           "https://host/a%20b/service.asmx",
       }) {
    EXPECT_EQ(refusal(setting), std::nullopt) << setting;
  }
}

TEST(AccessConfigurationTest, RefusesEverySettingOutsideTheRules) {
  // A setting that would normalise to different text is refused rather than rewritten, which is
  // why upper-case parts, port 443, a leading zero, %7E and %2f all fail alongside plainly broken
  // URIs.
  for (const char* setting : {
           " https://localhost:8443/service.asmx",       // leading blank
           "https://localhost:8443/service.asmx ",       // trailing blank
           "https://localhost:8443/service.asmx\n",      // trailing line break
           "https://local host/service.asmx",            // not a URI
           "https://localhost:84a3/service.asmx",        // port not digits
           "https://localhost/a%zz",                     // broken escape
           "localhost:8443/service.asmx",                // no https scheme
           "/service.asmx",                              // no scheme
           "http://localhost:8443/service.asmx",         // plain http
           "ftp://localhost/service.asmx",               // other scheme
           "https:///service.asmx",                      // empty host
           "https:/service.asmx",                        // no authority
           "https://user@localhost:8443/service.asmx",   // user information
           "https://user:pw@localhost/service.asmx",     // user information
           "https://localhost:8443/service.asmx#top",    // fragment
           "https://localhost:8443/service.asmx#",       // empty fragment
           "https://localhost:0/service.asmx",           // port 0
           "https://localhost:65536/service.asmx",       // port 65536
           "https://localhost:99999999999/service.asmx", // huge port
           "HTTPS://localhost:8443/service.asmx",        // upper-case scheme
           "Https://localhost/service.asmx",             // mixed-case scheme
           "https://LocalHost:8443/service.asmx",        // upper-case host
           "https://localhost:443/service.asmx",         // written default port
           "https://localhost:/service.asmx",            // empty port
           "https://localhost:08443/service.asmx",       // leading zero in port
           "https://localhost/a/../service.asmx",        // dot segment
           "https://localhost/./service.asmx",           // dot segment
           "https://localhost/%7Eservice.asmx",          // escaped unreserved character
           "https://localhost/a%2fb",                    // lower-case escape
           "https://localhost/a b",                      // blank in the path
           "https://localhost/serviço.asmx",             // raw non-ASCII
       }) {
    EXPECT_EQ(refusal(setting), AuthFailureKind::configurationInvalid) << setting;
  }
}

TEST(AccessConfigurationTest, EmptySettingAsksForTheSetting) {
  // An empty setting gives configurationMissing, unlike the configurationInvalid returned for
  // every malformed one.
  EXPECT_EQ(refusal(""), AuthFailureKind::configurationMissing);
}

TEST(AccessConfigurationTest, BuildSettingsAreAcceptedAndKept) {
  // The default constructor takes its endpoint and CA file from the build settings, and must
  // accept them.
  const AccessConfiguration configuration;
  EXPECT_EQ(configuration.endpoint(), build::kApiUrl);
  const std::string caFile = build::kExtraCaFile;
  EXPECT_EQ(configuration.extraCaFile().value_or(""), caFile);
}

TEST(AccessConfigurationTest, ExtraTrustAnchorMustBeALoadableAbsolutePemFile) {
  const std::string endpoint = "https://localhost:8443/service.asmx";
  const std::string ca = VDL_BINARY_ROOT "/certs/ca.pem";
  {
    const AccessConfiguration configuration(endpoint, ca);
    EXPECT_EQ(configuration.extraCaFile(), ca);
  }
  {
    const AccessConfiguration configuration(endpoint, "");
    EXPECT_EQ(configuration.extraCaFile(), std::nullopt);  // the system store alone
  }
  // Files that are not one: plain text, a PEM block around something else, a
  // certificate cut short.
  std::string real;
  {
    tk::GCharPtr text;
    ASSERT_TRUE(g_file_get_contents(ca.c_str(), text.out(), nullptr, nullptr));
    real = text.get();
  }
  // Cutting at the first line break past the middle keeps whole base64 lines, so the third broken
  // file is a properly framed PEM block holding a truncated certificate.
  const std::size_t middle = real.find('\n', real.size() / 2);
  const std::vector<std::string> broken{
      "not a certificate\n",
      "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
      real.substr(0, middle + 1) + "-----END CERTIFICATE-----\n",
  };
  // A missing absolute file and a relative path are both refused, the second even though the same
  // file loads when given as an absolute path.
  std::vector<std::string> paths{VDL_BINARY_ROOT "/certs/missing.pem", "certs/ca.pem"};
  for (const std::string& text : broken) {
    // The current size of paths (2, 3, then 4) keeps each temporary file name distinct.
    paths.push_back(testing::TempDir() + "vdl-ca-" + std::to_string(paths.size()) + ".pem");
    ASSERT_TRUE(g_file_set_contents(paths.back().c_str(), text.c_str(), -1, nullptr));
  }
  for (const std::string& path : paths) {
    EXPECT_EQ(refusal(endpoint, path), AuthFailureKind::configurationInvalid) << path;
  }
  // Starts at 2 so that only the files this test wrote are deleted.
  for (std::size_t i = 2; i < paths.size(); ++i) std::remove(paths[i].c_str());
}

TEST(EndpointUriTest, NormalFormOfTheParts) {
  // Worked case: the scheme and host are kept as written, and the port 0443 reads as 443. In the
  // normal text, the scheme and host are lower-cased and %7e becomes ~. The default port is
  // dropped, a/./b/../c becomes a/c, and %2f becomes %2F. %41 in the query is decoded to A, and
  // the fragment is kept.
  const auto uri = EndpointUri::parse("HTTPS://Ex%7eample.ORG:0443/a/./b/../c%2f?q=%41#F");
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->scheme, "HTTPS");
  EXPECT_EQ(uri->host, "Ex%7eample.ORG");
  EXPECT_EQ(uri->port(), 443u);
  EXPECT_EQ(uri->normalizedText(), "https://ex~ample.org/a/c%2F?q=A#F");
}

}  // namespace
}  // namespace vdl
