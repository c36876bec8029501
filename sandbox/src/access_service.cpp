#include "access_service.h"

#include "xml_text.h"

namespace vdl::sandbox {

namespace {

// Compares without stopping at the first difference, so the answer time says
// nothing about how much of a password was right.
bool samePassword(const std::string& given, const std::string& expected) {
  if (expected.empty()) return false;
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ expected[i % expected.size()]);
  }
  return difference == 0;
}

// The service's refusal marker: a nested Session holding "Nop".
constexpr const char* kRefusal = "<Message><Session><Session>Nop</Session></Session></Message>";

}  // namespace

AccessOutcome AccessService::signIn(const AccessRequest& request) {
  const User* user = _data.user(request.username);
  if (!user || user->refused || !samePassword(request.password, user->password)) return {kRefusal, nullptr};
  std::string payload = "<Message>";
  for (const std::string& code : user->companies) {
    const Company* company = _data.company(code);
    payload += "<Session>";
    appendElement(payload, "Empresa", company->code);
    appendElement(payload, "Sessao", _sessions.open(*user, *company));
    appendElement(payload, "Utilizador", user->name);
    appendElement(payload, "UserID", std::to_string(user->userId));
    appendElement(payload, "Descricao", company->name);
    appendElement(payload, "Codigo_Lingua", "pt-PT");
    appendElement(payload, "Lingua", "Português");
    appendElement(payload, "Pais", "Portugal");
    appendElement(payload, "Nivel", user->level);
    payload += "<Session></Session></Session>";
  }
  payload += "</Message>";
  return {payload, user};
}

}  // namespace vdl::sandbox
