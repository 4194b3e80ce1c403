// The end of the session and the console's close and Ctrl+C end the program like "Beenden",
// with its last line: Windows ends the process soon after it has been told, so the closing
// is done before the answer goes back.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <atomic>
#include <functional>
#include <memory>

#include "app/qt/termination_signals.h"

namespace qm {

namespace {

// Windows gives a console handler about five seconds before it ends the process.
constexpr int kConsoleCloseLimitMs = 4000;

class SessionEnd : public QObject, public QAbstractNativeEventFilter {
 public:
  SessionEnd(QObject* parent, std::function<void()> onTerminate)
      : QObject(parent), onTerminate_(std::move(onTerminate)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
    if (type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    // Every window of the program is asked; the first question ends it, the rest find it ended.
    if (msg->message == WM_QUERYENDSESSION) {
      *result = TRUE;
      return true;
    }
    if (msg->message == WM_ENDSESSION && msg->wParam != FALSE) {
      End();
      *result = 0;
      return true;
    }
    return false;
  }

  // On the GUI thread, once.
  void End() {
    if (ended_) return;
    ended_ = true;
    onTerminate_();
  }

 private:
  std::function<void()> onTerminate_;
  bool ended_ = false;
};

SessionEnd* session = nullptr;
std::atomic<bool> consoleAsked{false};

SessionEnd::~SessionEnd() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
  session = nullptr;
}

// On a thread of the system's: the GUI thread does the closing, and the answer waits for it.
BOOL WINAPI OnConsoleEvent(DWORD) {
  // A second one while the first shutdown has not finished: the system's own handling ends
  // the program at once.
  if (session == nullptr || consoleAsked.exchange(true)) return FALSE;
  const auto done = std::make_shared<QSemaphore>();
  QMetaObject::invokeMethod(
      session,
      [done] {
        if (session != nullptr) session->End();
        done->release();
      },
      Qt::QueuedConnection);
  done->tryAcquire(1, kConsoleCloseLimitMs);
  return TRUE;
}

}  // namespace

void WatchTerminationSignals(QObject* parent, std::function<void()> onTerminate) {
  session = new SessionEnd(parent, std::move(onTerminate));
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace qm
