/*
 * Lays out a guide detail as six titled sections in a fixed order. Each entry is built from a
 * candidate value, and an entry is kept only when its value is present and not empty. A section
 * left with no entries is dropped, and each kept section keeps the number of its place among all
 * six.
 */
#include "features/guides/guide_detail_sections.h"

#include <optional>
#include <utility>

#include "model/text/source_text.h"
#include "features/guides/guide_formats.h"

namespace vdl {

namespace {

// A label and its possible value. A missing value and an empty string both leave the entry out.
struct Candidate {
  const char* label;
  std::optional<std::string> value;
};

}  // namespace

// An empty official number counts as none. For example, `""` with `localGuide` `"Guia local"`
// gives `"Guia local"`.
std::string guideNumberOf(const GuideDetail& detail, const std::string& localGuide) {
  const auto& number = detail.officialNumber();
  return number && !number->empty() ? *number : localGuide;
}

std::vector<GuideSection> guideDetailSections(const GuideDetail& detail, const std::string& localGuide) {
  std::optional<std::string> ended;
  // With no end of transport, `ended` stays empty, so the whole Transporte section is dropped.
  if (detail.transportEndedAt()) ended = guideDetailDateTime(*detail.transportEndedAt());
  // The Estado entry is never empty: even with both codes empty it is `" — "`.
  const std::pair<const char*, std::vector<Candidate>> all[] = {
      {N_("Identificação"), {{N_("Guia"), guideNumberOf(detail, localGuide)}}},
      {N_("Estado"),
       {{N_("Estado"), detail.stateCode() + " — " + detail.stateDescription()},
        {N_("Data do estado"), guideDetailDateTime(detail.stateAtUtc())}}},
      {N_("Remetente"),
       {{N_("Estabelecimento"), detail.senderEstablishment()}, {N_("Localidade"), detail.senderLocality()}}},
      {N_("Destinatário"),
       {{N_("Estabelecimento"), detail.recipientEstablishment()}, {N_("Localidade"), detail.recipientLocality()}}},
      {N_("Resíduo"),
       {{N_("LER"), detail.wasteCode()},
        {N_("Descrição"), detail.wasteDescription()},
        {N_("Operação"), detail.operationCode()},
        {N_("Descrição da operação"), detail.operationDescription()},
        {N_("Grupo"), detail.groupCode()},
        {N_("Descrição do grupo"), detail.groupDescription()},
        {N_("Quantidade"), detail.quantity()}}},
      {N_("Transporte"), {{N_("Fim do transporte"), ended}}},
  };
  std::vector<GuideSection> sections;
  int number = 0;
  for (const auto& [title, candidates] : all) {
    // The counter advances before the emptiness check. If Remetente (3) is dropped, Destinatário
    // still carries 4.
    ++number;
    GuideSection section{number, title, {}};
    for (const Candidate& candidate : candidates) {
      if (candidate.value && !candidate.value->empty()) section.entries.push_back({candidate.label, *candidate.value});
    }
    if (!section.entries.empty()) sections.push_back(std::move(section));
  }
  return sections;
}

}  // namespace vdl
