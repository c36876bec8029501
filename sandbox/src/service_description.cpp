/*
 * Builds the WSDL document for the two operations, served at GET ?wsdl. Small helpers each emit
 * one section per operation name: schema elements, in and out messages, port type entries and SOAP
 * binding entries. `serviceDescription` joins these sections around the endpoint address. Names
 * come from `operationName`, so the WSDL and the parser stay in step on spelling.
 */
#include "service_description.h"

#include "soap_names.h"
#include "xml_text.h"

namespace vdl::sandbox {

namespace {

// A result of any content: text, elements of any namespace, or both.
constexpr const char* kLooseResult =
    R"(<s:complexType mixed="true"><s:sequence>)"
    R"(<s:any minOccurs="0" maxOccurs="unbounded" namespace="##any" processContents="skip"/>)"
    R"(</s:sequence></s:complexType>)";

// For an operation "X" this emits the request element "X" holding the given fields, and
// "XResponse" holding an optional "XResult" of loose content.
std::string operationSchema(std::string_view name, const std::string& inputFields) {
  const std::string operation(name);
  return R"(<s:element name=")" + operation + R"("><s:complexType><s:sequence>)" + inputFields +
         R"(</s:sequence></s:complexType></s:element>)" + R"(<s:element name=")" + operation +
         R"(Response"><s:complexType><s:sequence><s:element name=")" + operation +
         R"(Result" minOccurs="0">)" + kLooseResult + "</s:element></s:sequence></s:complexType></s:element>";
}

// Each string field is required exactly once, which matches the parser refusing missing or
// repeated fields.
std::string stringField(const char* name) {
  return std::string(R"(<s:element name=")") + name + R"(" minOccurs="1" maxOccurs="1" type="s:string"/>)";
}

std::string messages(std::string_view name) {
  const std::string operation(name);
  // For each operation, the message pair "XSoapIn" and "XSoapOut" points at the request and
  // response elements named above.
  return R"(<wsdl:message name=")" + operation + R"(SoapIn"><wsdl:part name="parameters" element="tns:)" +
         operation + R"("/></wsdl:message>)" + R"(<wsdl:message name=")" + operation +
         R"(SoapOut"><wsdl:part name="parameters" element="tns:)" + operation + R"(Response"/></wsdl:message>)";
}

std::string portOperation(std::string_view name) {
  const std::string operation(name);
  return R"(<wsdl:operation name=")" + operation + R"("><wsdl:input message="tns:)" + operation +
         R"(SoapIn"/><wsdl:output message="tns:)" + operation + R"(SoapOut"/></wsdl:operation>)";
}

std::string bindingOperation(std::string_view name) {
  const std::string operation(name);
  // The soapAction here is the namespace plus the operation name without quotes. The HTTP header
  // that `handleService` checks carries the same value inside double quotes.
  return R"(<wsdl:operation name=")" + operation + R"("><soap:operation soapAction=")" +
         std::string(kServiceNamespace) + operation +
         R"(" style="document"/><wsdl:input><soap:body use="literal"/></wsdl:input>)"
         R"(<wsdl:output><soap:body use="literal"/></wsdl:output></wsdl:operation>)";
}

}  // namespace

std::string serviceDescription(const std::string& endpoint) {
  const std::string ns(kServiceNamespace);
  const std::string_view access = operationName(Operation::access);
  const std::string_view mob = operationName(Operation::mob);
  // The job holds one `xml` element in no namespace, which carries the action.
  const std::string jobField =
      R"(<s:element name="job" minOccurs="1" maxOccurs="1"><s:complexType><s:sequence>)"
      R"(<s:any minOccurs="1" maxOccurs="1" namespace="##local" processContents="skip"/>)"
      R"(</s:sequence></s:complexType></s:element>)";
  std::string out(kXmlDeclaration);
  out += R"(<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" )"
         R"(xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:s="http://www.w3.org/2001/XMLSchema" )"
         R"(xmlns:tns=")" + ns + R"(" targetNamespace=")" + ns + R"(">)";
  out += R"(<wsdl:types><s:schema elementFormDefault="qualified" targetNamespace=")" + ns + R"(">)";
  // Access takes three required strings, in this order: Username, Password, CelularId.
  out += operationSchema(access, stringField("Username") + stringField("Password") + stringField("CelularId"));
  out += operationSchema(mob, stringField("Session") + jobField);
  out += "</s:schema></wsdl:types>";
  out += messages(access) + messages(mob);
  out += R"(<wsdl:portType name="ServiceSoap">)" + portOperation(access) + portOperation(mob) + "</wsdl:portType>";
  out += R"(<wsdl:binding name="ServiceSoap" type="tns:ServiceSoap">)"
         R"(<soap:binding transport="http://schemas.xmlsoap.org/soap/http" style="document"/>)" +
         bindingOperation(access) + bindingOperation(mob) + "</wsdl:binding>";
  // The endpoint is XML-escaped because it is placed inside an attribute value.
  out += R"(<wsdl:service name="Service"><wsdl:port name="ServiceSoap" binding="tns:ServiceSoap">)"
         R"(<soap:address location=")" + escapeXml(endpoint) + R"("/></wsdl:port></wsdl:service>)";
  out += "</wsdl:definitions>";
  return out;
}

}  // namespace vdl::sandbox
