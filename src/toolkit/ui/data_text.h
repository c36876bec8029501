#pragma once
// Labels that show data (identifiers, numbers, codes, descriptions from the
// service) wrap at word ends where they can and inside a word where they must,
// but never gain a character: Pango would otherwise draw a hyphen at a break
// inside a word, and a number copied by eye from the screen would be wrong.

namespace Gtk {
class Label;
class CellRendererText;
}  // namespace Gtk

namespace vdl::tk {

// Wraps LABEL over several lines without inserted hyphens.
void wrapDataText(Gtk::Label& label);
// Keeps LABEL's own wrapping and only stops Pango from inserting hyphens.
void keepDataCharacters(Gtk::Label& label);
void keepDataCharacters(Gtk::CellRendererText& renderer);

}  // namespace vdl::tk
