#pragma once
// Pieces shared by the catalog screens: the main button with its icon and
// label and one item panel (a row of
// badges over the description).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Gtk {
class Box;
class Button;
class Widget;
}  // namespace Gtk

namespace vdl {

class LocalizedText;

// A tonal button with an icon and a label; the label is returned for updates.
Gtk::Button& catalogMainButton(const std::string& key, const std::string& iconName, LocalizedText*& label);
// The badges (source texts, translated) side by side.
Gtk::Widget& badgeRow(const std::vector<std::string>& badgeSources);
// The description of a record (service data, shown as it came) as a card title.
Gtk::Widget& itemTitle(const std::string& description);
// A panel with the badges (source texts, translated) in a row and the
// description (service data, shown as it came) as its title.
Gtk::Widget& catalogItemPanel(const std::vector<std::string>& badgeSources, const std::string& description);
// "Código: " followed by the code, as a source text the lookup translates by its label.
std::string codeBadge(const std::string& code);
// "Toque em " + the button label + " para iniciar a consulta.", a source text
// the lookup translates with the label inside.
std::string startHint(std::string_view buttonLabel);
// "Total: N" as a result line named `key` that assistive technology announces
// when it appears, as it announces errors.
LocalizedText& announcedTotal(const std::string& key, std::int64_t total);
// Empties a box of rebuilt rows.
void clearRows(Gtk::Box& rows);

}  // namespace vdl
