#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "ui/window_gone.h"

namespace qm {

namespace {

// Qt keeps a widget whose X window was destroyed for visible, with a window id that is no
// longer there: the destroy notice is the only sign, and the widget must drop that id.
class WindowGoneFilter : public QAbstractNativeEventFilter {
 public:
  void Watch(QWidget& window) {
    Forget();
    const QPointer<QWidget> watched(&window);
    if (std::find(watched_.begin(), watched_.end(), watched) == watched_.end()) watched_.push_back(watched);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    for (const QPointer<QWidget>& window : watched_) {
      if (!window || !window->isVisible() || window->internalWinId() != destroyed->window) continue;
      // After the notice has been handled: closing unmaps, which needs Qt's own view first.
      const auto lost = [window] { Lost(window); };
      QMetaObject::invokeMethod(window, lost, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  static void Lost(const QPointer<QWidget>& window) {
    if (!window) return;
    window->close();
    // Made afresh at the next show.
    if (QWindow* handle = window->windowHandle()) handle->destroy();
  }

  void Forget() {
    std::erase_if(watched_, [](const QPointer<QWidget>& window) { return window.isNull(); });
  }

  std::vector<QPointer<QWidget>> watched_;
};

}  // namespace

void CloseWhenWindowGone(QWidget& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  static WindowGoneFilter* filter = [] {
    auto* made = new WindowGoneFilter;
    qGuiApp->installNativeEventFilter(made);
    return made;
  }();
  filter->Watch(window);
}

}  // namespace qm
