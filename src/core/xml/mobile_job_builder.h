#pragma once
// The single gate for request parameters: checks one request against the rules
// of its action and writes the job document, compactly:
//   <xml ComId="…"><Action>Vdl.Guide.List</Action><ContextId>…</ContextId>…</xml>
// Every refusal is a std::invalid_argument carrying one of the fixed messages
// below; nothing partial is ever returned.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/common/mobile_action.h"

namespace vdl {

// The named parameters of a job; absent is distinct from any value.
struct MobileJobParameters {
  std::optional<std::string> contextId = std::nullopt;
  std::optional<std::string> dateFrom = std::nullopt;
  std::optional<std::string> dateTo = std::nullopt;
  std::optional<std::string> search = std::nullopt;
  std::optional<std::string> stateCode = std::nullopt;
  std::optional<std::int64_t> guideId = std::nullopt;
  std::optional<std::int64_t> page = std::nullopt;
  std::optional<std::int64_t> pageSize = std::nullopt;
};

namespace job_messages {
inline constexpr const char* kComId = "ComId inválido.";
inline constexpr const char* kDetail = "Consulta de detalhe inválida.";
inline constexpr const char* kFieldUnavailable = "Campo indisponível para esta Action.";
inline constexpr const char* kFieldsUnavailable = "Campos indisponíveis para esta Action.";
inline constexpr const char* kFiltersLerOnly = "Filtros disponíveis somente para LER.";
inline constexpr const char* kSearch = "Pesquisa inválida.";
inline constexpr const char* kPagination = "Paginação inválida.";
inline constexpr const char* kContext = "Contexto inválido.";
inline constexpr const char* kFilter = "Filtro inválido.";
inline constexpr const char* kDate = "Data inválida.";
inline constexpr const char* kRange = "Intervalo inválido.";
}  // namespace job_messages

class MobileJobBuilder {
 public:
  // The one instance every caller shares (the builder holds no state).
  static const MobileJobBuilder& shared();

  // The job text for the action, or std::invalid_argument with a fixed message.
  std::string build(MobileAction action, std::string_view comId, const MobileJobParameters& parameters = {}) const;

 private:
  // Every code point is an XML 1.0 character (so unpaired surrogates fail).
  static bool _validXmlText(std::string_view text);
};

}  // namespace vdl
