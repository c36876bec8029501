// The service description the sandbox serves at `GET /service.asmx?wsdl`, read
// as any WSDL reader would (libxml2 and XPath): it must describe the requests
// exactly as the client sends them, or generated clients would not interoperate.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/soap/soap_namespaces.h"
#include "features/auth/access_envelope_builder.h"
#include "shared_sandbox_test.h"

namespace vdl::test {
namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc parse(const std::string& text) {
  return Doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "in.xml", nullptr, XML_PARSE_NONET));
}

// The string values of an XPath over a document, with the WSDL, SOAP binding,
// schema and SOAP envelope prefixes bound.
std::vector<std::string> values(xmlDoc* doc, const std::string& path) {
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc),
                                                                          &xmlXPathFreeContext);
  const std::pair<const char*, const char*> prefixes[] = {
      {"w", "http://schemas.xmlsoap.org/wsdl/"},
      {"ws", "http://schemas.xmlsoap.org/wsdl/soap/"},
      {"s", "http://www.w3.org/2001/XMLSchema"},
      {"e", "http://schemas.xmlsoap.org/soap/envelope/"},
  };
  for (const auto& [prefix, uri] : prefixes) {
    xmlXPathRegisterNs(context.get(), reinterpret_cast<const xmlChar*>(prefix), reinterpret_cast<const xmlChar*>(uri));
  }
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), &xmlXPathFreeObject);
  std::vector<std::string> out;
  if (!result || !result->nodesetval) return out;
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
    xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    xmlFree(text);
  }
  return out;
}

std::string one(xmlDoc* doc, const std::string& path) {
  const std::vector<std::string> found = values(doc, path);
  EXPECT_EQ(found.size(), 1u) << path;
  return found.empty() ? "" : found.front();
}

// The element inside the SOAP Body of a request.
const xmlNode* bodyChild(xmlDoc* request) {
  for (xmlNode* node = xmlFirstElementChild(xmlDocGetRootElement(request)); node; node = xmlNextElementSibling(node)) {
    if (std::string_view(reinterpret_cast<const char*>(node->name)) == "Body") return xmlFirstElementChild(node);
  }
  return nullptr;
}

class SandboxDescription : public SharedSandboxTest {
 protected:
  void SetUp() override {
    answer = service.http().send("GET", _sandbox->url("/service.asmx?wsdl"), "", {}, "");
    wsdl = parse(answer.body);
    ASSERT_TRUE(wsdl) << answer.body.substr(0, 300);
  }

  // The client's own request bodies for both operations.
  static std::vector<std::pair<std::string, std::string>> clientRequests() {
    return {{"Access", AccessEnvelopeBuilder().build("device-1", "secret", "ana.silva").release()},
            {"Mob", ServiceConversation::mobEnvelope("0f8fad5b-d9cb-469f-a165-70867728950e", MobileAction::listStates, {})}};
  }

  HttpAnswer answer;
  Doc wsdl;
};

TEST_F(SandboxDescription, IsServedAsXmlOnGetOnly) {
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.contentType, "text/xml");
  EXPECT_EQ(one(wsdl.get(), "/w:definitions/@targetNamespace"), soap::kServiceNamespace);
  EXPECT_EQ(one(wsdl.get(), "//w:service/w:port/ws:address/@location"), _sandbox->url("/service.asmx"));
  // Without the query the endpoint still takes POST only.
  EXPECT_EQ(service.http().send("GET", _sandbox->url("/service.asmx"), "", {}, "").status, 405u);
}

TEST_F(SandboxDescription, BindsBothOperationsAsDocumentLiteralWithTheClientsActions) {
  xmlDoc* doc = wsdl.get();
  EXPECT_EQ(one(doc, "//w:binding/ws:binding/@style"), "document");
  EXPECT_EQ(one(doc, "//w:binding/ws:binding/@transport"), "http://schemas.xmlsoap.org/soap/http");
  EXPECT_EQ(values(doc, "//w:binding/w:operation/@name"), (std::vector<std::string>{"Access", "Mob"}));
  for (const auto& [operation, body] : clientRequests()) {
    SCOPED_TRACE(operation);
    const std::string binding = "//w:binding/w:operation[@name='" + operation + "']";
    // The client sends the action in quotes, as SOAP 1.1 asks.
    EXPECT_EQ("\"" + one(doc, binding + "/ws:operation/@soapAction") + "\"",
              std::string("\"") + soap::kServiceNamespace + operation + "\"");
    EXPECT_EQ(values(doc, binding + "//ws:body/@use"), (std::vector<std::string>{"literal", "literal"}));
    EXPECT_TRUE(values(doc, binding + "//ws:body/@encodingStyle").empty());
  }
}

TEST_F(SandboxDescription, DescribesTheElementsTheClientSends) {
  xmlDoc* doc = wsdl.get();
  for (const auto& [operation, body] : clientRequests()) {
    SCOPED_TRACE(operation);
    const Doc request = parse(body);
    ASSERT_TRUE(request);
    // The input message's element is the Body's child, in the target namespace.
    const xmlNode* operationElement = bodyChild(request.get());
    ASSERT_NE(operationElement, nullptr);
    const std::string inputMessage = one(doc, "//w:portType/w:operation[@name='" + operation + "']/w:input/@message");
    const std::string element =
        one(doc, "//w:message[@name='" + inputMessage.substr(inputMessage.find(':') + 1) + "']/w:part/@element");
    const std::string local = element.substr(element.find(':') + 1);
    EXPECT_EQ(local, reinterpret_cast<const char*>(operationElement->name));
    ASSERT_NE(operationElement->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(operationElement->ns->href), soap::kServiceNamespace);
    // Its schema lists the children the client writes, in the client's order.
    const std::vector<std::string> described =
        values(doc, "//s:schema/s:element[@name='" + local + "']/s:complexType/s:sequence/s:element/@name");
    std::vector<std::string> sent;
    for (const xmlNode* child = xmlFirstElementChild(const_cast<xmlNode*>(operationElement)); child;
         child = xmlNextElementSibling(const_cast<xmlNode*>(child))) {
      sent.emplace_back(reinterpret_cast<const char*>(child->name));
    }
    EXPECT_EQ(described, sent);
    // The result is typed loosely: any content, text or elements.
    const std::string result = "//s:schema/s:element[@name='" + local + "Response']//s:element[@name='" + local + "Result']";
    EXPECT_EQ(one(doc, result + "/s:complexType/@mixed"), "true");
    EXPECT_EQ(one(doc, result + "//s:any/@processContents"), "skip");
  }
}

}  // namespace
}  // namespace vdl::test
