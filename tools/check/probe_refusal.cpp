/*
 * Turns a business refusal into the message and trace stage that the probe prints. refusalOf
 * switches on the action, and some cases ignore the result code. The guide actions go through
 * guideRefusal, which checks for a session rejection, then a context rejection, then a not-found
 * code, and otherwise falls back to the screen's own text. Every message is a literal or a
 * constant, so the returned string_view stays valid after the call.
 */
#include "probe_refusal.h"

#include "core/soap/mob_exception.h"
#include "core/soap/mob_result_codes.h"

namespace vdl::check {

namespace {

using Stage = AuthDiagnosticStage;

// Both texts are shared: the context-list case uses the session text, and both guide actions use
// both texts.
constexpr std::string_view kSessionRefused = "A sessão não está válida. Entre novamente.";
constexpr std::string_view kContextRefused = "O contexto não está autorizado. Escolha novamente o perfil.";

// The guide screens: a refused session or context first, then the screen's own texts.
ProbeRefusal guideRefusal(std::string_view code, std::string_view notFound, std::string_view otherwise) {
  // Order matters. A code counted as both a session and a context rejection gets the session text.
  if (isSessionRejectionCode(code)) return {kSessionRefused, Stage::datasetParser};
  if (isContextRejectionCode(code)) return {kContextRefused, Stage::datasetParser};
  // An empty notFound turns the not-found case off. For listGuides, "GUIDE_NOT_FOUND" therefore
  // falls through to the general text.
  if (!notFound.empty() && code == "GUIDE_NOT_FOUND") return {notFound, Stage::datasetParser};
  return {otherwise, Stage::datasetParser};
}

}  // namespace

ProbeRefusal refusalOf(MobileAction action, std::string_view resultCode) {
  switch (action) {
    case MobileAction::validateSession:
    case MobileAction::listCompanies:
      // For these two actions the result code is not looked at; the fixed description of a
      // business failure is used.
      return {description(MobFailureKind::business), Stage::sessionValidation};
    case MobileAction::listAuthorized:
      if (isSessionRejectionCode(resultCode)) return {kSessionRefused, Stage::sessionValidation};
      return {"Não foi possível consultar os contextos autorizados.", Stage::sessionValidation};
    case MobileAction::listStates:
      return {"Não foi possível consultar os estados.", Stage::datasetParser};
    case MobileAction::listLerCodes:
    case MobileAction::listOperations:
    case MobileAction::listGroupsAndFlows:
      return {"Não foi possível consultar este catálogo.", Stage::datasetParser};
    case MobileAction::listGuides:
      return guideRefusal(resultCode, {}, "Não foi possível consultar as guias locais.");
    case MobileAction::getGuide:
      return guideRefusal(resultCode, "A guia não está disponível para este contexto.",
                          "Não foi possível consultar o detalhe local da guia.");
  }
  // Reached only by a value outside the enumerators, which gets the same answer as the session
  // check.
  return {description(MobFailureKind::business), Stage::sessionValidation};
}

}  // namespace vdl::check
