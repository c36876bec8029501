/*
 * Runs code after the next paint of a widget's window. FrameWait is a heap object that owns
 * itself: start() waits for "map" if the widget is not yet mapped, then hooks the frame clock's
 * "after-paint" and requests a paint, and finish() reports true on that paint or false on the
 * widget's "destroy". addPostFrameCallback ignores the false case. afterFrame completes a shared
 * OneShot, and after a paint it defers that to a high-priority idle that checks the widget again
 * through a weak reference.
 */
#include "toolkit/ui/frame_callbacks.h"

#include <gtkmm/widget.h>

#include <memory>

#include "toolkit/core/pending.h"

namespace vdl::tk {

namespace detail {

// The coroutine resumes from a high-priority idle source on a later main-loop turn, not inside the
// caller's stack; the handle travels as the source's user data with no destroy notify, so it must
// stay valid until then.
void resumeOnIdle(std::coroutine_handle<> handle) {
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer address) -> gboolean {
        std::coroutine_handle<>::from_address(address).resume();
        return G_SOURCE_REMOVE;
      },
      handle.address(), nullptr);
}

}  // namespace detail

namespace {

// Waits for the widget to be shown, then for the end of the next paint of its
// window's frame clock.
class FrameWait {
 public:
  using Done = std::function<void(bool painted)>;

  static void start(GtkWidget* widget, Done done) {
    // The object is deleted only in finish(), so it lives until the paint or the widget's
    // destruction.
    auto* wait = new FrameWait(widget, std::move(done));
    if (gtk_widget_get_mapped(widget)) {
      wait->armClock();
    } else {
      wait->_mapHandler = g_signal_connect_swapped(widget, "map", G_CALLBACK(&FrameWait::onMap), wait);
    }
  }

 private:
  FrameWait(GtkWidget* widget, Done done) : _widget(widget), _done(std::move(done)) {
    _destroyHandler = g_signal_connect_swapped(widget, "destroy", G_CALLBACK(&FrameWait::onDestroy), this);
  }

  ~FrameWait() {
    if (_clock) {
      g_signal_handler_disconnect(_clock, _paintHandler);
      g_object_unref(_clock);
    }
    if (_mapHandler) g_signal_handler_disconnect(_widget, _mapHandler);
    g_signal_handler_disconnect(_widget, _destroyHandler);
  }

  static void onMap(FrameWait* self) {
    g_signal_handler_disconnect(self->_widget, self->_mapHandler);
    self->_mapHandler = 0;
    self->armClock();
  }

  void armClock() {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(_widget);
    if (!clock) return;  // mapped widgets have one; stay waiting otherwise
    _clock = GDK_FRAME_CLOCK(g_object_ref(clock));
    _paintHandler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(&FrameWait::onAfterPaint), this);
    // Requesting the paint phase makes the clock schedule a frame even when nothing is queued, so
    // "after-paint" fires without waiting for an unrelated redraw.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  }

  static void onAfterPaint(FrameWait* self) { self->finish(true); }
  static void onDestroy(FrameWait* self) { self->finish(false); }

  // _done is moved out before delete so it outlives the object. The destructor disconnects every
  // handler first, so a destroy emitted from inside done() cannot reach finish() on freed memory.
  void finish(bool painted) {
    Done done = std::move(_done);
    delete this;
    done(painted);
  }

  GtkWidget* _widget;
  Done _done;
  GdkFrameClock* _clock = nullptr;
  gulong _paintHandler = 0;
  gulong _mapHandler = 0;
  gulong _destroyHandler = 0;
};

}  // namespace

void addPostFrameCallback(Gtk::Widget& widget, std::function<void()> callback) {
  FrameWait::start(widget.gobj(), [callback = std::move(callback)](bool painted) {
    if (painted) callback();
  });
}

namespace {

// Resumes the waiter on the turn after the paint, telling it whether the widget
// still exists at that moment.
struct AfterFrameResume {
  std::shared_ptr<detail::OneShot<bool>> shot;
  GWeakRef widget;
};

gboolean resumeAfterFrame(gpointer data) {
  auto* resume = static_cast<AfterFrameResume*>(data);
  // g_weak_ref_get gives a new reference or null; a widget still in destruction also counts as
  // gone.
  auto* widget = static_cast<GtkWidget*>(g_weak_ref_get(&resume->widget));
  const bool alive = widget && !gtk_widget_in_destruction(widget);
  if (widget) g_object_unref(widget);
  g_weak_ref_clear(&resume->widget);
  auto shot = std::move(resume->shot);
  delete resume;
  shot->complete(alive, true);
  return G_SOURCE_REMOVE;
}

}  // namespace

Task<bool> afterFrame(Gtk::Widget& widget) {
  auto shot = std::make_shared<detail::OneShot<bool>>();
  GtkWidget* target = widget.gobj();
  FrameWait::start(target, [shot, target](bool painted) {
    if (!painted) {
      shot->complete(false);
      return;
    }
    auto* resume = new AfterFrameResume{shot, {}};
    g_weak_ref_init(&resume->widget, target);
    // The idle runs after the paint's emission has returned, so the waiter resumes outside the
    // clock's signal and sees the widget's state at that later moment.
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, resumeAfterFrame, resume, nullptr);
  });
  return Pending<bool>(shot).task();
}

}  // namespace vdl::tk
