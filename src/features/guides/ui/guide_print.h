#pragma once
// Prints the detail of a guide through the desktop's print dialog (where
// "Print to File" saves a PDF), or exports it straight to a PDF file without
// a dialog. The page: the application's name, the guide's number, every
// section as a labelled two-column table, the page number and the print date
// on each page; long values wrap and pages break between rows, never inside
// one. Texts in the current interface language.
//
//   GuidePrintResult result = co_await printGuide(button, detail);
//   co_await printGuide(button, detail, "/tmp/guia.pdf");   // no dialog

#include <optional>
#include <string>

#include "model/guides/guide_detail.h"
#include "toolkit/core/task.h"

namespace Gtk {
class Widget;
}

namespace vdl {

enum class GuidePrintResult { printed, cancelled, failed };

// `anchor` gives the dialog its parent window. With `pdfPath` the guide is
// written to that file and no dialog is shown.
tk::Task<GuidePrintResult> printGuide(Gtk::Widget& anchor, const GuideDetail& detail,
                                      std::optional<std::string> pdfPath = std::nullopt);

}  // namespace vdl
