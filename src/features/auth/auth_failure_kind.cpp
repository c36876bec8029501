/*
 * Keeps one table of name and message per AuthFailureKind and looks both up by the enum's numeric
 * value.
 */
#include "features/auth/auth_failure_kind.h"

#include <array>

namespace vdl {
namespace {

// One row per kind; lookups index by position, not by the stored kind field.
struct KindTexts {
  AuthFailureKind kind;
  std::string_view name;
  std::string_view message;
};

// Rows must stay in enum declaration order, because lookups index by the kind's value; timeout,
// value 5, reads kKinds[5]. The size is kAuthFailureKindCount: listing more rows than that fails
// to compile, and listing fewer leaves trailing rows with empty texts.
constexpr std::array<KindTexts, kAuthFailureKindCount> kKinds{{
    {AuthFailureKind::configurationMissing, "configurationMissing",
     "Configuração ausente: defina VDL_API_URL para entrar."},
    {AuthFailureKind::demoReleaseBlocked, "demoReleaseBlocked",
     "O modo de demonstração não está disponível nesta versão release."},
    {AuthFailureKind::configurationInvalid, "configurationInvalid",
     "Configuração inválida: VDL_API_URL deve ser uma URL HTTPS válida."},
    {AuthFailureKind::deviceIdentity, "deviceIdentity",
     "Não foi possível identificar este dispositivo para o acesso."},
    {AuthFailureKind::http, "http", "O serviço de acesso não respondeu com sucesso."},
    {AuthFailureKind::timeout, "timeout", "O acesso demorou demasiado. Tente novamente."},
    {AuthFailureKind::certificate, "certificate", "Não foi possível validar a ligação segura."},
    {AuthFailureKind::transport, "transport",
     "Não foi possível estabelecer ligação ao serviço de acesso."},
    {AuthFailureKind::soapFault, "soapFault", "O serviço não conseguiu concluir o acesso."},
    {AuthFailureKind::xml, "xml", "Não foi possível interpretar a resposta de acesso."},
    {AuthFailureKind::contract, "contract",
     "A resposta de acesso não corresponde ao contrato esperado."},
    {AuthFailureKind::mobHttp, "mobHttp",
     "O serviço de validação da sessão não respondeu com sucesso."},
    {AuthFailureKind::mobTimeout, "mobTimeout", "A validação da sessão demorou demasiado."},
    {AuthFailureKind::mobCertificate, "mobCertificate",
     "Não foi possível validar a ligação segura para a sessão."},
    {AuthFailureKind::mobTransport, "mobTransport",
     "Não foi possível ligar ao serviço de validação da sessão."},
    {AuthFailureKind::mobSoapFault, "mobSoapFault", "O serviço não conseguiu validar a sessão."},
    {AuthFailureKind::mobXml, "mobXml",
     "Não foi possível interpretar a resposta de validação da sessão."},
    {AuthFailureKind::mobContract, "mobContract",
     "A resposta de validação da sessão não corresponde ao contrato esperado."},
    {AuthFailureKind::mobUnexpected, "mobUnexpected",
     "Não foi possível concluir a validação da sessão."},
    {AuthFailureKind::credentialsRejected, "credentialsRejected",
     "Não foi possível iniciar sessão. Verifique os dados informados."},
    {AuthFailureKind::sessionInvalid, "sessionInvalid",
     "Não foi possível validar a sessão. Inicie sessão novamente."},
    {AuthFailureKind::sessionFormatUnconfirmed, "sessionFormatUnconfirmed",
     "O formato da sessão de AccessResult ainda necessita de confirmação."},
}};

}  // namespace

// Precondition: kind is one of the declared enumerators, since the index is not checked.
std::string_view message(AuthFailureKind kind) { return kKinds[static_cast<std::size_t>(kind)].message; }

// Same indexing as message, returning the name column.
std::string_view valueName(AuthFailureKind kind) { return kKinds[static_cast<std::size_t>(kind)].name; }

}  // namespace vdl
