// Data wrapped over several lines keeps its characters: no hyphen is drawn
// where a long identifier breaks inside a word.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>

#include "toolkit/ui/data_text.h"

namespace vdl::tk {
namespace {

// Glyphs drawn beyond the text's own characters, over every line of LAYOUT
// narrowed to WIDTH pixels (ASCII text: one byte, one glyph).
int addedGlyphs(Gtk::Label& label, int width) {
  PangoLayout* layout = label.get_layout()->gobj();
  pango_layout_set_width(layout, width * PANGO_SCALE);
  int added = 0;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    const auto* current = static_cast<PangoLayoutLine*>(line->data);
    int glyphs = 0;
    for (GSList* run = current->runs; run; run = run->next)
      glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
    added += glyphs - current->length;
  }
  return added;
}

TEST(DataTextTest, ALongIdentifierBreaksWithoutInsertedHyphens) {
  const std::string identifier(100, 'A');
  struct Case {
    const char* name;
    bool dataText;
    bool expectAdded;
  };
  for (const Case c : {Case{"plain word-char wrapping", false, true}, Case{"data text", true, false}}) {
    SCOPED_TRACE(c.name);
    Gtk::Label label(identifier);
    label.set_line_wrap(true);
    label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    if (c.dataText) wrapDataText(label);
    EXPECT_EQ(addedGlyphs(label, 120) > 0, c.expectAdded);
    EXPECT_GT(pango_layout_get_line_count(label.get_layout()->gobj()), 2);
  }
}

}  // namespace
}  // namespace vdl::tk
