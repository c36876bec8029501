/*
 * Lays out and prints one guide's detail through a GTK print operation. GuidePrintLayout turns the
 * detail's sections into a flat list of heading and label/value rows. On "begin-print" it measures
 * every row on the print context and groups row indices into pages, and on "draw-page" it draws
 * one of those groups. printGuide either exports to a PDF without a dialog or runs the print
 * dialog asynchronously. In both cases the outcome is delivered through a one-shot value that the
 * task awaits.
 */
#include "features/guides/ui/guide_print.h"

#include <gtkmm/printoperation.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "shared/widgets/translate.h"
#include "features/guides/guide_detail_sections.h"
#include "features/guides/guide_formats.h"
#include "features/guides/printed_at.h"
#include "toolkit/core/pending.h"

namespace vdl {

namespace {

// kFooterSpacing is also used below the first page's header block and in the space reserved above
// the footer.
constexpr double kGap = 12.0;        // between the label and the value column, in points
constexpr double kRowSpacing = 4.0;
constexpr double kFooterSpacing = 10.0;

// A heading row leaves `value` empty.
struct Row {
  std::string label;  // translated; a section title when `heading`
  std::string value;
  bool heading = false;
};

// Measures the rows on the print context, breaks them into pages and draws them.
class GuidePrintLayout {
 public:
  // The translated strings are fixed here, when the layout is built, so the printed pages use the
  // language current at that moment.
  GuidePrintLayout(const GuideDetail& detail, LocalDateTime printedAt) {
    const std::string localGuide = tr(N_("Guia local"));
    _title = tr(N_("Detalhes da guia"));
    _number = tr(N_("Guia")) + ": " + guideNumberOf(detail, localGuide);
    _printed = tr(N_("Impresso em")) + ": " + guideDetailDateTime(printedAt);
    for (const GuideSection& section : guideDetailSections(detail, localGuide)) {
      _rows.push_back({tr(section.title), "", true});
      for (const GuideEntry& entry : section.entries) _rows.push_back({tr(entry.label), entry.value, false});
    }
  }

  // Each section becomes one heading row followed by its entry rows. Every row is measured once
  // before the page breaks are chosen.
  int paginate(const Glib::RefPtr<Gtk::PrintContext>& context) {
    const double width = context->get_width();
    // The footer's height is reserved at the bottom of every page.
    const double bodyHeight = context->get_height() - footerHeight(context);
    std::vector<double> heights;
    for (const Row& row : _rows) heights.push_back(rowHeight(context, row, width));
    _pages.assign(1, {});
    // Only the first page starts below the header; later pages start at 0.
    double y = headerHeight(context, width);
    for (std::size_t i = 0; i < _rows.size(); ++i) {
      // A section title stays with its first entry.
      double needed = heights[i];
      if (_rows[i].heading && i + 1 < _rows.size()) needed += heights[i + 1];
      // Example: with a body height of 700 and y at 680, a heading of 20 followed by a 30-point
      // entry needs 50, so it starts a new page. A row taller than a whole page still goes onto an
      // empty page, so the loop always ends.
      if (y + needed > bodyHeight && !_pages.back().empty()) {
        _pages.emplace_back();
        y = 0;
      }
      _pages.back().push_back(i);
      y += heights[i];
    }
    return static_cast<int>(_pages.size());
  }

  void drawPage(const Glib::RefPtr<Gtk::PrintContext>& context, int page) {
    // Page numbers outside the computed pages draw nothing.
    if (page < 0 || static_cast<std::size_t>(page) >= _pages.size()) return;
    const auto cairo = context->get_cairo_context();
    const double width = context->get_width();
    double y = 0;
    if (page == 0) {
      y += drawText(context, tr(N_("Verdalo")), "Sans Bold 16", 0, y, width);
      y += drawText(context, _title, "Sans 12", 0, y, width);
      y += drawText(context, _number, "Sans Bold 12", 0, y, width) + kFooterSpacing;
    }
    // Labels take 32% of the width and values take the rest after the gap; a 500-point page gives
    // 160 for labels and 328 for values.
    const double labelWidth = labelColumn(width);
    for (const std::size_t index : _pages[static_cast<std::size_t>(page)]) {
      const Row& row = _rows[index];
      if (row.heading) {
        cairo->set_line_width(0.5);
        // A heading is a thin rule across the full width, with its title drawn one spacing step
        // below it.
        cairo->move_to(0, y + kRowSpacing);
        cairo->line_to(width, y + kRowSpacing);
        cairo->stroke();
        y += drawText(context, row.label, "Sans Bold 11", 0, y + 2 * kRowSpacing, width) + 2 * kRowSpacing;
        continue;
      }
      const double left = drawText(context, row.label, "Sans Bold 10", 0, y, labelWidth);
      const double right = drawText(context, row.value, "Sans 10", labelWidth + kGap, y, width - labelWidth - kGap);
      // The taller of the two wrapped columns sets how far the next row moves down.
      y += std::max(left, right) + kRowSpacing;
    }
    std::string pageText = tr(N_("Página {page} de {total}"));
    replace(pageText, "{page}", std::to_string(page + 1));
    replace(pageText, "{total}", std::to_string(_pages.size()));
    const double footerY = context->get_height() - lineHeight(context, "Sans 9");
    // The page number fills the left half of the footer line, and the print date is right-aligned
    // in the right half.
    drawText(context, pageText, "Sans 9", 0, footerY, width / 2);
    auto printed = layout(context, _printed, "Sans 9", width / 2);
    printed->set_alignment(Pango::ALIGN_RIGHT);
    cairo->move_to(width / 2, footerY);
    printed->show_in_cairo_context(cairo);
  }

 private:
  // Only the first occurrence of the placeholder is replaced.
  static void replace(std::string& text, const std::string& placeholder, const std::string& value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  }
  static double labelColumn(double width) { return width * 0.32; }

  static Glib::RefPtr<Pango::Layout> layout(const Glib::RefPtr<Gtk::PrintContext>& context, const std::string& text,
                                            const char* font, double width) {
    auto result = context->create_pango_layout();
    result->set_font_description(Pango::FontDescription(font));
    // Pango widths are in Pango units, hence the scale. WRAP_WORD_CHAR breaks a word too long for
    // the column in the middle.
    result->set_width(static_cast<int>(width * PANGO_SCALE));
    result->set_wrap(Pango::WRAP_WORD_CHAR);
    result->set_text(text);
    return result;
  }
  static double measure(const Glib::RefPtr<Gtk::PrintContext>& context, const std::string& text, const char* font,
                        double width) {
    int w = 0;
    int h = 0;
    layout(context, text, font, width)->get_size(w, h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
  static double lineHeight(const Glib::RefPtr<Gtk::PrintContext>& context, const char* font) {
    // "Ag" has both an ascender and a descender, and the wide 1000-point width keeps it on one
    // line, so the result is one full line's height for the font.
    return measure(context, "Ag", font, 1000);
  }
  static double drawText(const Glib::RefPtr<Gtk::PrintContext>& context, const std::string& text, const char* font,
                         double x, double y, double width) {
    const auto shown = layout(context, text, font, width);
    const auto cairo = context->get_cairo_context();
    cairo->move_to(x, y);
    shown->show_in_cairo_context(cairo);
    int w = 0;
    int h = 0;
    shown->get_size(w, h);
    return static_cast<double>(h) / PANGO_SCALE;
  }

  double headerHeight(const Glib::RefPtr<Gtk::PrintContext>& context, double width) const {
    return measure(context, tr(N_("Verdalo")), "Sans Bold 16", width) + measure(context, _title, "Sans 12", width) +
           measure(context, _number, "Sans Bold 12", width) + kFooterSpacing;
  }
  static double footerHeight(const Glib::RefPtr<Gtk::PrintContext>& context) {
    return lineHeight(context, "Sans 9") + kFooterSpacing;
  }
  static double rowHeight(const Glib::RefPtr<Gtk::PrintContext>& context, const Row& row, double width) {
    // A heading's measured height includes four spacing steps for the rule and its margins.
    if (row.heading) return measure(context, row.label, "Sans Bold 11", width) + 4 * kRowSpacing;
    const double labelWidth = labelColumn(width);
    return std::max(measure(context, row.label, "Sans Bold 10", labelWidth),
                    measure(context, row.value, "Sans 10", width - labelWidth - kGap)) +
           kRowSpacing;
  }

  std::string _title;
  std::string _number;
  std::string _printed;
  std::vector<Row> _rows;
  std::vector<std::vector<std::size_t>> _pages;
};

// IN_PROGRESS is mapped to failed. printGuide calls this only from the "done" handler or with a
// result that is not IN_PROGRESS.
GuidePrintResult resultOf(Gtk::PrintOperationResult result) {
  switch (result) {
    case Gtk::PRINT_OPERATION_RESULT_APPLY:
      return GuidePrintResult::printed;
    case Gtk::PRINT_OPERATION_RESULT_CANCEL:
      return GuidePrintResult::cancelled;
    case Gtk::PRINT_OPERATION_RESULT_ERROR:
    case Gtk::PRINT_OPERATION_RESULT_IN_PROGRESS:
      break;
  }
  return GuidePrintResult::failed;
}

}  // namespace

tk::Task<GuidePrintResult> printGuide(Gtk::Widget& anchor, const GuideDetail& detail,
                                      std::optional<std::string> pdfPath) {
  // Everything is taken from the caller before the first wait.
  const auto layout = std::make_shared<GuidePrintLayout>(detail, localNow());
  // An anchor whose toplevel is not a window leaves `parent` null, and the operation then runs
  // without a transient parent.
  Gtk::Window* parent = dynamic_cast<Gtk::Window*>(anchor.get_toplevel());
  const auto operation = Gtk::PrintOperation::create();
  operation->set_unit(Gtk::UNIT_POINTS);
  // The dialog may offer the job name as a file name: no folder separators in it.
  std::string jobName = tr(N_("Detalhes da guia")) + " — " + guideNumberOf(detail, tr(N_("Guia local")));
  // Example: a number such as "12/2024" gives a job name ending in "12-2024".
  std::replace(jobName.begin(), jobName.end(), '/', '-');
  operation->set_job_name(jobName);
  // The handler holds a raw pointer rather than the RefPtr, so the slot stored in the operation
  // does not keep the operation alive.
  operation->signal_begin_print().connect([layout, op = operation.operator->()](
                                              const Glib::RefPtr<Gtk::PrintContext>& context) {
    op->set_n_pages(layout->paginate(context));
  });
  operation->signal_draw_page().connect(
      [layout](const Glib::RefPtr<Gtk::PrintContext>& context, int page) { layout->drawPage(context, page); });
  auto shot = std::make_shared<tk::detail::OneShot<GuidePrintResult>>();
  operation->signal_done().connect([shot](Gtk::PrintOperationResult result) { shot->complete(resultOf(result)); });
  try {
    Gtk::PrintOperationResult result = Gtk::PRINT_OPERATION_RESULT_ERROR;
    if (pdfPath) {
      operation->set_export_filename(*pdfPath);
      result = parent ? operation->run(Gtk::PRINT_OPERATION_ACTION_EXPORT, *parent)
                      : operation->run(Gtk::PRINT_OPERATION_ACTION_EXPORT);
    } else {
      // The dialog does not block the main loop; "done" tells the outcome.
      operation->set_allow_async(true);
      result = parent ? operation->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG, *parent)
                      : operation->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG);
    }
    // A result that is not IN_PROGRESS is final and is delivered here. IN_PROGRESS means the
    // asynchronous dialog is still open, and the "done" handler will deliver the result.
    if (result != Gtk::PRINT_OPERATION_RESULT_IN_PROGRESS) shot->complete(resultOf(result));
  } catch (const Glib::Error&) {
    // An error raised by run counts as a failed print.
    shot->complete(GuidePrintResult::failed);
  }
  const GuidePrintResult outcome = co_await tk::Pending<GuidePrintResult>(shot);
  co_return outcome;
}

}  // namespace vdl
