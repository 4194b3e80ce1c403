#include <windows.h>

#include <QGuiApplication>
#include <QWidget>

#include "ui/skip_taskbar.h"

namespace qm {

// A tool window has no button in the task bar nor a place in Alt+Tab. Set before the window
// is shown, the task bar never sees it otherwise. Only the windows platform's ids are window
// handles (the offscreen platform's are its own numbers).
void SkipTaskbarAndPager(QWidget& window) {
  if (QGuiApplication::platformName() != QStringLiteral("windows")) return;
  const auto handle = reinterpret_cast<HWND>(window.winId());
  SetWindowLongPtrW(handle, GWL_EXSTYLE, GetWindowLongPtrW(handle, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

}  // namespace qm
