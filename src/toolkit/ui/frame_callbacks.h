#pragma once
// Post-frame callbacks: run code after the next frame that paints a widget.
// GTK-free header.
//
//   vdl::tk::addPostFrameCallback(*this, [this] { _controller->load(); });
//   if (!co_await vdl::tk::afterFrame(*this)) co_return;   // widget gone
//
// "The next frame" is the next paint of the widget's window once the widget is
// shown: a widget not yet mapped waits for its first frame.

#include <functional>

#include "toolkit/core/task.h"

namespace Gtk {
class Widget;
}

namespace vdl::tk {

// Runs `callback` once after the next frame of `widget`; never when the widget
// is destroyed first.
void addPostFrameCallback(Gtk::Widget& widget, std::function<void()> callback);

// Resumes after the next frame of `widget` with true, or with false (on a later
// main-loop turn) when the widget is destroyed first.
Task<bool> afterFrame(Gtk::Widget& widget);

}  // namespace vdl::tk
