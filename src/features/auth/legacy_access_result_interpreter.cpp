/*
 * Checks a legacy Message payload and turns its Session children into access contexts. interpret
 * checks the root and requires every child to be a Session in the root's namespace. It returns a
 * refusal as soon as any Session holds a nested Session whose trimmed text is "Nop". Otherwise
 * each Session goes through readContext and signature. A Session for a company already seen must
 * match the first one and is then dropped. Any other departure from the format throws through fail
 * as a contract error.
 */
#include "features/auth/legacy_access_result_interpreter.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/common/format_error.h"
#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_protocol_exception.h"

namespace vdl {
namespace {

[[noreturn]] void fail() { throw AccessProtocolException(AuthFailureKind::contract); }

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // Invalid UTF-8 gives an empty string rather than a failure. Code points from U+10000 up become
  // surrogate pairs: U+1F600 gives 0xD83D followed by 0xDE00.
  for (const char32_t cp : text::decodeUtf8(utf8).value_or(std::u32string())) {
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Only a nested Session whose trimmed text is "Nop" counts as a refusal. A nested Session holding
// other non-blank text makes readContext fail instead.
bool isRefusalMarker(const xmlNode* session) {
  for (const xmlNode* nested : xml::childElements(session, "Session"))
    if (text::trim(xml::textContent(nested)) == "Nop") return true;
  return false;
}

// A field of one Session: none when missing or blank; a repeated field, one in
// another namespace or one holding elements breaks the format.
std::optional<std::string> field(const xmlNode* session, std::string_view name,
                                 std::string_view ns) {
  const auto found = xml::childElements(session, name);
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) fail();
  const xmlNode* element = found.front();
  if (xml::namespaceUri(element) != ns || xml::hasChildElement(element)) fail();
  const std::string content = xml::textContent(element);
  const std::string_view value = text::trim(content);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::string required(const xmlNode* session, std::string_view name, std::string_view ns) {
  auto value = field(session, name, ns);
  if (!value) fail();
  return std::move(*value);
}

// The element children written compactly, in UTF-16 order, joined: two
// sessions with the same signature carry the very same content.
std::string signature(const xmlNode* session) {
  std::vector<std::pair<std::u16string, std::string>> parts;
  for (const xmlNode* child : xml::childElements(session)) {
    std::string text = xml::serialize(child);
    parts.emplace_back(toUtf16(text), std::move(text));
  }
  // Pairs compare by their UTF-16 form first, so the joined text does not depend on the order in
  // which the children were written.
  std::sort(parts.begin(), parts.end());
  std::string joined;
  for (const auto& part : parts) joined += part.second;
  return joined;
}

AccessContextPtr readContext(const xmlNode* session, std::string_view ns) {
  if (xml::hasMixedText(session)) fail();
  // A non-blank Session field here is a nested Session that was not a refusal marker, and it
  // breaks the format.
  if (field(session, "Session", ns)) fail();
  const std::string company = required(session, "Empresa", ns);
  const std::string sessionId = required(session, "Sessao", ns);
  const std::string userName = required(session, "Utilizador", ns);
  const std::string userIdText = required(session, "UserID", ns);
  // The digits are checked before parsing, so "+5" or "-1" are refused. The check below also
  // refuses zero.
  if (!text::isAsciiDigits(userIdText)) fail();
  const auto userId = text::parseInteger(userIdText);
  if (!userId || *userId < 1) fail();
  // When Descricao is missing or blank, the company code serves as the description.
  const auto description = field(session, "Descricao", ns);
  auto languageCode = field(session, "Codigo_Lingua", ns);
  auto language = field(session, "Lingua", ns);
  auto country = field(session, "Pais", ns);
  auto level = field(session, "Nivel", ns);
  try {
    return std::make_shared<const AccessContext>(
        company, description.value_or(company), std::move(country), std::move(languageCode),
        sessionId, *userId, userName, std::move(language), std::move(level));
  } catch (const FormatError&) {
    fail();
  }
}

}  // namespace

AccessResult LegacyAccessResultInterpreter::interpret(const xmlNode* payload) const {
  if (payload == nullptr || !xml::isElement(payload)) fail();
  const std::string_view ns = xml::namespaceUri(payload);
  // The root may be unqualified or in the service namespace. Its Session children must use
  // whichever namespace the root used.
  if (xml::localName(payload) != "Message" || (!ns.empty() && ns != soap::kServiceNamespace)) fail();
  if (xml::hasMixedText(payload)) fail();
  const auto sessions = xml::childElements(payload);
  if (sessions.empty()) fail();
  for (const xmlNode* session : sessions)
    if (xml::localName(session) != "Session" || xml::namespaceUri(session) != ns) fail();
  // Refusal is checked across all sessions before any of them is read. So a refusal wins even when
  // another Session would fail readContext.
  for (const xmlNode* session : sessions)
    if (isRefusalMarker(session)) return AccessResult::rejected();

  // Accepted contexts in insertion order, with their signatures, keyed by company.
  std::vector<AccessContextPtr> contexts;
  std::vector<std::string> signatures;
  std::unordered_map<std::string, std::size_t> byCompany;
  for (const xmlNode* session : sessions) {
    AccessContextPtr context = readContext(session, ns);
    std::string sig = signature(session);
    const auto known = byCompany.find(context->company());
    if (known != byCompany.end()) {
      // A repeated company must match both the parsed data and the serialized child content. The
      // same Empresa with a different Sessao fails.
      if (!contexts[known->second]->sameData(*context) || signatures[known->second] != sig) fail();
      continue;  // an exact duplicate: the first one stays
    }
    byCompany.emplace(context->company(), contexts.size());
    contexts.push_back(std::move(context));
    signatures.push_back(std::move(sig));
  }
  return AccessResult::succeeded(std::move(contexts));
}

}  // namespace vdl
