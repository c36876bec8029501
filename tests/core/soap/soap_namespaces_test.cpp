#include "core/soap/soap_namespaces.h"

#include <gtest/gtest.h>

namespace vdl::soap {
namespace {

struct NamespaceCase {
  const char* uri;
  bool accepted;
};

TEST(ServiceNamespace, AcceptsAbsoluteUrisThatFitAnAttributeAndAQuotedHeader) {
  const NamespaceCase cases[] = {
      {"https://verdalo.app/service/", true},
      {"http://tempuri.org/", true},
      {"urn:example:waste-guides", true},
      {"x-y.z+1:a", true},
      {"", false},
      {"service/", false},                       // no scheme
      {":service", false},                       // empty scheme
      {"https:", false},                         // nothing after the scheme
      {"1https://a/", false},                    // a scheme starts with a letter
      {"ht tp://a/", false},                     // space in the scheme
      {"https://a/ b", false},                   // space
      {" https://a/", false},                    // leading blank
      {"https://a/\t", false},                   // control character
      {"https://a/\"Mob", false},                // would end the quoted SOAPAction
      {"https://a/<x>", false},                  // angle brackets
      {"https://a\\b/", false},                  // backslash
      {"https://a/\xC3\xA7", false},             // beyond ASCII
  };
  for (const NamespaceCase& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(isServiceNamespace(c.uri), c.accepted);
  }
}

}  // namespace
}  // namespace vdl::soap
