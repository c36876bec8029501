// The lookup rules of AppTranslations::text against the compiled table, and the
// language table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/localization/app_translations.h"

namespace vdl {
namespace {

// One lookup: the language code passed as is, the source text, and the text AppTranslations::text
// must return.
struct Case {
  const char* language;
  std::string source;
  std::string expected;
};

// These cases pin the fallbacks: an unknown, empty or differently cased code reads the pt-PT map,
// and a text matching no entry or pattern comes back unchanged.
TEST(AppTranslationsTest, LookupRules) {
  // Each group covers one rule with its edge cases. A numbered prefix translates only its leading
  // word ("Versão Opção 2" keeps "Opção 2"). A start hint with an empty inner part, or a date
  // whose value is empty, spans lines or follows a plain hyphen, stays unchanged. A labelled value
  // needs a known label and a space after the colon.
  const std::vector<Case> cases = {
      // Exact entries, the pt-PT corrections and the pt-BR forms.
      {"pt-PT", "Configurações", "Configuração"},
      {"pt-BR", "Configurações", "Configurações"},
      {"en", "Configurações", "Settings"},
      {"pt-PT", "Senha", "Palavra-passe"},
      {"pt-PT", "Mostrar senha", "Mostrar palavra-passe"},
      {"pt-PT", "Ocultar senha", "Ocultar palavra-passe"},
      {"pt-PT", "Informe o utilizador.", "Introduza o utilizador."},
      {"pt-PT", "Informe a senha.", "Introduza a palavra-passe."},
      {"pt-PT", "Grupos e fluxos", "Grupos e Fluxos"},
      {"pt-PT", "Guardar", "Guardar"},
      {"es", "Guias", "Documentos"},
      {"de", "Guias", "Begleitscheine"},
      {"fr", "Sair", "Se déconnecter"},
      {"de", "Trocar empresa", "Unternehmen wechseln"},
      {"fr", "Idioma", "Langue"},
      // Unknown language codes use the pt-PT map; codes are compared exactly.
      {"xx", "Configurações", "Configuração"},
      {"", "Senha", "Palavra-passe"},
      {"EN", "Configurações", "Configuração"},
      // Numbered prefixes keep the number; the bare word is an exact entry.
      {"en", "Versão 1.1.2+4", "Version 1.1.2+4"},
      {"eu", "Versão 1.1.2+4", "1.1.2+4 bertsioa"},
      {"en", "Versão", "Version"},
      {"en", "Opção 3", "Option 3"},
      {"pt-PT", "Opção 3", "Opção 3"},
      {"en", "Versão {value}", "Version {value}"},
      {"en", "Versão Opção 2", "Version Opção 2"},
      // Start hint, the inner part translated with the same rules.
      {"en", "Toque em Carregar estados para iniciar a consulta.", "Tap Load statuses to start the query."},
      {"de", "Toque em Pesquisar para iniciar a consulta.", "Zum Starten der Abfrage auf Suchen tippen."},
      {"en", "Toque em Toque em Pesquisar para iniciar a consulta. para iniciar a consulta.",
       "Tap Tap Search to start the query. to start the query."},
      {"en", "Toque em xyz para iniciar a consulta.", "Tap xyz to start the query."},
      {"en", "Toque em para iniciar a consulta.", "Toque em para iniciar a consulta."},
      {"en", "Toque no botão para iniciar a consulta.", "Tap the button to start the query."},
      // State-date filter.
      {"en", "Data do estado — até: 31/12/2024", "Status date — to: 31/12/2024"},
      {"fr", "Data do estado — de: 01/01/2024", "Date de l'état — du: 01/01/2024"},
      {"en", "Data do estado — de: Não definida", "Status date — from: Not set"},
      {"en", "Data do estado — de: ", "Data do estado — de: "},
      {"en", "Data do estado — de: 1\n2", "Data do estado — de: 1\n2"},
      {"en", "Data do estado - de: 1", "Data do estado - de: 1"},
      // Nothing found.
      {"en", "Não foram encontrados estados.", "No statuses found."},
      {"en", "Não foram encontrados fluxos.", "No streams found."},
      // A list without a sentence of its own falls back to the generic one.
      {"en", "Não foram encontrados documentos.", "No records found."},
      {"de", "Não foram encontrados anexos.", "Keine Einträge gefunden."},
      // Labelled value: the label translated, the value untouched.
      {"en", "Estado: Em curso", "Status: Em curso"},
      {"en", "Página: 2", "Page: 2"},
      {"en", "Acessos disponíveis: 3", "Available accesses: 3"},
      {"en", "Sem rótulo: Estado", "Sem rótulo: Estado"},
      {"en", ": Estado", ": Estado"},
      {"en", "Estado:Em curso", "Estado:Em curso"},
      // Paging line.
      {"en", "Página 2 · Total: 120", "Page 2 · Total: 120"},
      {"it", "Página 2 · Total: 120", "Pagina 2 · Totale: 120"},
      {"gl", "Página 7", "Páxina 7"},
      // Anything else is shown unchanged.
      {"en", "Texto sem entrada", "Texto sem entrada"},
      {"en", "", ""},
  };
  // Every case runs even after a failure, and the message names the language and text, since all
  // cases share one EXPECT.
  for (const auto& c : cases) {
    EXPECT_EQ(AppTranslations::text(c.language, c.source), c.expected)
        << "language " << c.language << ", text \"" << c.source << '"';
  }
}

// The entries that the composing rules rely on hold these values in every language.
TEST(AppTranslationsTest, ComposingEntriesHaveTheirFixedValues) {
  // The entries that composed texts are built from. Each row below must list one value per source
  // in this order, because values[i] is read for every index here.
  const std::vector<std::string> sources = {"Data do estado",
                                            "de",
                                            "até",
                                            "Página",
                                            "Total",
                                            "Versão {value}",
                                            "Opção {value}",
                                            "Nenhum registo encontrado.",
                                            "Toque em {value} para iniciar a consulta."};
  // Rows follow the language table's order, and pt-PT and pt-BR hold the sources unchanged.
  const std::vector<std::pair<const char*, std::vector<std::string>>> table = {
      {"pt-PT", {"Data do estado", "de", "até", "Página", "Total", "Versão {value}", "Opção {value}",
                 "Nenhum registo encontrado.", "Toque em {value} para iniciar a consulta."}},
      {"pt-BR", {"Data do estado", "de", "até", "Página", "Total", "Versão {value}", "Opção {value}",
                 "Nenhum registo encontrado.", "Toque em {value} para iniciar a consulta."}},
      {"gl", {"Data do estado", "desde", "ata", "Páxina", "Total", "Versión {value}", "Opción {value}",
              "Non se atoparon rexistros.", "Prema {value} para iniciar a consulta."}},
      {"eu", {"Egoeraren data", "hasieratik", "arte", "Orria", "Guztira", "{value} bertsioa", "{value} aukera",
              "Ez da erregistrorik aurkitu.", "Sakatu {value} kontsulta hasteko."}},
      {"ca", {"Data de l'estat", "des de", "fins a", "Pàgina", "Total", "Versió {value}", "Opció {value}",
              "No s’han trobat registres.", "Toqueu {value} per iniciar la consulta."}},
      {"es", {"Fecha del estado", "desde", "hasta", "Página", "Total", "Versión {value}", "Opción {value}",
              "No se encontraron registros.", "Pulse {value} para iniciar la consulta."}},
      {"fr", {"Date de l'état", "du", "au", "Page", "Total", "Version {value}", "Option {value}",
              "Aucun enregistrement trouvé.", "Appuyez sur {value} pour lancer la consultation."}},
      {"en", {"Status date", "from", "to", "Page", "Total", "Version {value}", "Option {value}", "No records found.",
              "Tap {value} to start the query."}},
      {"it", {"Data dello stato", "dal", "al", "Pagina", "Totale", "Versione {value}", "Opzione {value}",
              "Nessun record trovato.", "Premi {value} per avviare la ricerca."}},
      {"de", {"Statusdatum", "von", "bis", "Seite", "Gesamt", "Version {value}", "Option {value}",
              "Keine Einträge gefunden.", "Zum Starten der Abfrage auf {value} tippen."}},
      {"nl", {"Statusdatum", "van", "tot", "Pagina", "Totaal", "Versie {value}", "Optie {value}",
              "Geen records gevonden.", "Tik op {value} om de zoekopdracht te starten."}},
  };
  for (const auto& [language, values] : table) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      EXPECT_EQ(AppTranslations::text(language, sources[i]), values[i]) << language << ", \"" << sources[i] << '"';
    }
  }
}

TEST(AppTranslationsTest, DeeplyNestedTextNeedsNoRecursion) {
  // Twenty thousand "Toque em" hints nest inside one another around Pesquisar, so a lookup taking
  // one call frame per level would go that deep.
  constexpr int kDepth = 20000;
  std::string text;
  std::string expected;
  // The text is built as all openings, then the inner word, then all closings, and the expected
  // English mirrors it part for part.
  for (int i = 0; i < kDepth; ++i) text += "Toque em ";
  for (int i = 0; i < kDepth; ++i) expected += "Tap ";
  text += "Pesquisar";
  expected += "Search";
  for (int i = 0; i < kDepth; ++i) text += " para iniciar a consulta.";
  for (int i = 0; i < kDepth; ++i) expected += " to start the query.";
  EXPECT_EQ(AppTranslations::text("en", text), expected);
}

// maybe passes an absent text through as absent and translates a present one the way text does.
TEST(AppTranslationsTest, MaybeKeepsNone) {
  EXPECT_EQ(AppTranslations::maybe("en", std::nullopt), std::nullopt);
  EXPECT_EQ(AppTranslations::maybe("en", std::string("Sair")), "Sign out");
}

TEST(AppLanguageTest, TableOrderAndLookup) {
  std::vector<std::string> codes;
  // AppLanguage::all must list the languages in this fixed order, pt-PT first.
  for (const auto& language : AppLanguage::all()) codes.emplace_back(language.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"pt-PT", "pt-BR", "gl", "eu", "ca", "es", "fr", "en", "it",
                                             "de", "nl"}));
  // fromCode falls back to pt-PT for no code, an unknown code and the bare "pt", so a code is not
  // matched by its language part alone.
  EXPECT_EQ(AppLanguage::fromCode(std::nullopt).code, "pt-PT");
  EXPECT_EQ(AppLanguage::fromCode("xx").code, "pt-PT");
  EXPECT_EQ(AppLanguage::fromCode("pt").code, "pt-PT");
  EXPECT_EQ(AppLanguage::fromCode("en").name, "English");
  EXPECT_EQ(AppLanguage::fromCode("ca").name, "Català");
  // find accepts only the hyphen form and returns null for "pt_BR".
  EXPECT_EQ(AppLanguage::find("pt_BR"), nullptr);
  EXPECT_EQ(AppLanguage::fromCode("pt-BR").locale.toLanguageTag(), "pt-BR");
  // Basque carries no country, so its tag is the language alone.
  EXPECT_EQ(AppLanguage::fromCode("eu").locale.toLanguageTag(), "eu");
  EXPECT_FALSE(AppLanguage::fromCode("eu").locale.countryCode.has_value());
}

}  // namespace
}  // namespace vdl
