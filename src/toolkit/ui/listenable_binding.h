#pragma once
// Ties Listenable notifications to a widget's life, for pages that build their
// widgets once and update them from controller state. GTK-free header.
//
//   vdl::tk::listenWhileAlive(*this, *_controller, [this] { updateFromState(); });

#include <functional>
#include <vector>

namespace Gtk {
class Widget;
}

namespace vdl::tk {

class Listenable;

// Calls `update` each time one of the listenables notifies, until `owner` is
// destroyed or the listenable is gone.
void listenWhileAlive(Gtk::Widget& owner, Listenable& listenable, std::function<void()> update);
void listenWhileAlive(Gtk::Widget& owner, const std::vector<Listenable*>& listenables,
                      std::function<void()> update);

}  // namespace vdl::tk
