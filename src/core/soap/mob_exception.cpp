/*
 * Maps each failure kind to its wire name and fixed Portuguese description through one table
 * indexed by the enumerator's value, and builds MobException with that description as its what()
 * text while keeping the result code beside it.
 */
#include "core/soap/mob_exception.h"

#include <string>
#include <utility>

namespace vdl {

namespace {

// One row per kind; the Nth row belongs to the Nth enumerator, so a new kind needs its row at the
// same position.
struct KindTexts {
  std::string_view name;
  std::string_view description;
};

// Indexed by the enumeration's declaration order.
constexpr std::array<KindTexts, kMobFailureKinds.size()> kTexts{{
    {"sessionMissing", "Não existe uma sessão disponível para validar."},
    {"timeout", "A validação da sessão demorou demasiado."},
    {"connection", "Não foi possível ligar ao serviço de validação."},
    {"certificate", "Não foi possível validar a ligação segura."},
    {"http", "O serviço de validação não respondeu com sucesso."},
    {"soapFault", "O serviço não conseguiu validar a sessão."},
    {"xml", "Não foi possível interpretar a resposta de validação."},
    {"contract", "A resposta de validação não corresponde ao contrato esperado."},
    {"business", "Não foi possível validar a sessão. Inicie sessão novamente."},
    {"unexpected", "Não foi possível concluir a validação da sessão."},
}};

}  // namespace

// at() checks the index, so a value cast from outside the enumeration throws std::out_of_range
// instead of reading past the table; soapFault, value 5, reads row 5.
std::string_view wireName(MobFailureKind kind) { return kTexts.at(static_cast<std::size_t>(kind)).name; }

std::string_view description(MobFailureKind kind) { return kTexts.at(static_cast<std::size_t>(kind)).description; }

// The description is copied into the runtime_error's message; the result code is moved in and kept
// apart from it.
MobException::MobException(MobFailureKind kind, std::string resultCode)
    : std::runtime_error(std::string(description(kind))), _kind(kind), _resultCode(std::move(resultCode)) {}

}  // namespace vdl
