/*
 * Looks up the toolkit's own texts in a constant table with one row per BuiltinText and one column
 * per supported locale. Both lookups choose the row by the key's enum value. The column comes
 * either from normalizing a locale code and finding it in kSupportedLocales, or from the current
 * ToolkitLocale's index.
 */
#include "toolkit/ui/builtin_texts.h"

#include <algorithm>
#include <array>

#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {

namespace {

// One row per BuiltinText, columns in kSupportedLocales order:
// pt-PT, pt-BR, gl, eu, ca, es, fr, en, it, de, nl.
using Row = std::array<std::string_view, kSupportedLocales.size()>;
// The enum value is the row index, so rows must stay in BuiltinText order, and each row must list
// its texts in the column order above. For example, back is row 0 and English is column 7, which
// gives "Back".
constexpr std::array<Row, kBuiltinTextCount> kTexts = {{
    // back
    {"Voltar", "Voltar", "Volver", "Atzera", "Enrere", "Atrás", "Retour", "Back", "Indietro", "Zurück", "Terug"},
    // showMenu
    {"Mostrar menu", "Mostrar menu", "Amosar menú", "Erakutsi menua", "Mostra el menú", "Mostrar menú",
     "Afficher le menu", "Show menu", "Mostra menu", "Menü anzeigen", "Menu weergeven"},
    // moreOptions
    {"Mais opções", "Mais opções", "Máis opcións", "Aukera gehiago", "Més opcions", "Más opciones",
     "Plus d’options", "More options", "Altre opzioni", "Weitere Optionen", "Meer opties"},
    // show
    {"Mostrar", "Mostrar", "Amosar", "Erakutsi", "Mostra", "Mostrar", "Afficher", "Show", "Mostra", "Anzeigen",
     "Weergeven"},
    // hide
    {"Ocultar", "Ocultar", "Ocultar", "Ezkutatu", "Amaga", "Ocultar", "Masquer", "Hide", "Nascondi", "Ausblenden",
     "Verbergen"},
    // close
    {"Fechar", "Fechar", "Pechar", "Itxi", "Tanca", "Cerrar", "Fermer", "Close", "Chiudi", "Schließen", "Sluiten"},
    // datePickerHelp
    {"Selecionar data", "Selecionar data", "Seleccionar data", "Hautatu data", "Selecciona la data",
     "Seleccionar fecha", "Sélectionner une date", "Select date", "Seleziona data", "Datum auswählen",
     "Datum selecteren"},
    // datePickerOk
    {"OK", "OK", "Aceptar", "Ados", "D’acord", "Aceptar", "OK", "OK", "OK", "OK", "OK"},
    // datePickerCancel
    {"Cancelar", "Cancelar", "Cancelar", "Utzi", "Cancel·la", "Cancelar", "Annuler", "Cancel", "Annulla",
     "Abbrechen", "Annuleren"},
    // previousMonth
    {"Mês anterior", "Mês anterior", "Mes anterior", "Aurreko hilabetea", "Mes anterior", "Mes anterior",
     "Mois précédent", "Previous month", "Mese precedente", "Vorheriger Monat", "Vorige maand"},
    // nextMonth
    {"Mês seguinte", "Próximo mês", "Mes seguinte", "Hurrengo hilabetea", "Mes següent", "Mes siguiente",
     "Mois suivant", "Next month", "Mese successivo", "Nächster Monat", "Volgende maand"},
    // month
    {"Mês", "Mês", "Mes", "Hilabetea", "Mes", "Mes", "Mois", "Month", "Mese", "Monat", "Maand"},
    // year
    {"Ano", "Ano", "Ano", "Urtea", "Any", "Año", "Année", "Year", "Anno", "Jahr", "Jaar"},
    // cut
    {"Cortar", "Recortar", "Cortar", "Ebaki", "Retalla", "Cortar", "Couper", "Cut", "Taglia", "Ausschneiden",
     "Knippen"},
    // copy
    {"Copiar", "Copiar", "Copiar", "Kopiatu", "Copia", "Copiar", "Copier", "Copy", "Copia", "Kopieren",
     "Kopiëren"},
    // paste
    {"Colar", "Colar", "Pegar", "Itsatsi", "Enganxa", "Pegar", "Coller", "Paste", "Incolla", "Einfügen",
     "Plakken"},
    // deleteText
    {"Eliminar", "Excluir", "Eliminar", "Ezabatu", "Suprimeix", "Eliminar", "Supprimer", "Delete", "Elimina",
     "Löschen", "Verwijderen"},
    // selectAll
    {"Selecionar tudo", "Selecionar tudo", "Seleccionar todo", "Hautatu guztiak", "Selecciona-ho tot",
     "Seleccionar todo", "Tout sélectionner", "Select all", "Seleziona tutto", "Alles auswählen",
     "Alles selecteren"},
    // insertEmoji
    {"Inserir emoji", "Inserir emoji", "Inserir emoji", "Txertatu emojia", "Insereix un emoji", "Insertar emoji",
     "Insérer un émoji", "Insert emoji", "Inserisci emoji", "Emoji einfügen", "Emoji invoegen"},
}};

// Returns the normalized code's column: a code normalized to "es" stops find at position 5.
// normalizeLocale must return one of kSupportedLocales, because a code that is not found yields
// kSupportedLocales.size(), one past the last column.
std::size_t localeIndex(std::string_view locale) {
  const std::string_view code = normalizeLocale(locale);
  return static_cast<std::size_t>(std::find(kSupportedLocales.begin(), kSupportedLocales.end(), code) -
                                  kSupportedLocales.begin());
}

}  // namespace

// The returned view points into the constant table, so it stays valid for the whole program and
// nothing is copied.
std::string_view builtinText(BuiltinText key, std::string_view locale) {
  return kTexts[static_cast<std::size_t>(key)][localeIndex(locale)];
}

std::string_view builtinText(BuiltinText key) {
  // Takes the column from ToolkitLocale's current index instead of searching, so each call
  // reflects the locale in effect at that moment.
  return kTexts[static_cast<std::size_t>(key)][ToolkitLocale::instance().index()];
}

}  // namespace vdl::tk
