#include "app/qt/display_start.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qm {

namespace {

struct HeldMessage {
  QtMsgType type;
  const char* category;  // Qt's categories are static texts
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;
QtMessageHandler handlerBeforeWatch = nullptr;
std::function<void()> onDisplayLost;
std::thread::id guiThread;
std::mutex lossMutex;
std::condition_variable lossTold;
bool lossReported = false;

// Far beyond what the GUI thread takes to see the loss too and write its line.
constexpr std::chrono::seconds kLossReportLimit{5};

std::string CannotOpenDisplayLine() {
  std::string tried;
  // With DISPLAY=:0 and WAYLAND_DISPLAY empty, the text in brackets is "DISPLAY=:0".
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (qEnvironmentVariableIsEmpty(name)) continue;
    if (!tried.empty()) tried += ' ';
    tried.append(name).append("=").append(qgetenv(name).toStdString());
  }
  if (tried.empty()) tried = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return "quotamelder: cannot open display (" + tried + ")\n";
}

void WhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt ends here when no platform can be opened; it would abort with a core dump.
    std::fputs(CannotOpenDisplayLine().c_str(), stderr);
    // _Exit runs no destructors or exit handlers and need not flush streams.
    std::fflush(stderr);
    std::_Exit(1);
  }
  heldMessages.push_back({type, context.category, text});
}

// The toolkit's own words just before it exits because the display's connection is gone.
bool SaysConnectionBroke(const QString& text) {
  return text.startsWith(QLatin1String("The X11 connection broke")) ||
         text.startsWith(QLatin1String("The Wayland connection broke"));
}

void ReportLossOnGuiThread() {
  if (onDisplayLost) std::exchange(onDisplayLost, nullptr)();
  {
    const std::lock_guard lock(lossMutex);
    lossReported = true;
  }
  lossTold.notify_all();
}

void WhileRunning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Qt hands back its default handler when no other was set.
  if (handlerBeforeWatch != nullptr) handlerBeforeWatch(type, context, text);
  if (!SaysConnectionBroke(text)) return;
  if (std::this_thread::get_id() == guiThread) {
    ReportLossOnGuiThread();
    return;
  }
  // On Wayland one of the toolkit's own threads may see the loss first, and it ends the process
  // as soon as this returns. The GUI thread sees it too: it writes the line, alone with the
  // window objects; until then this thread waits, so the process cannot end before the line.
  std::unique_lock lock(lossMutex);
  lossTold.wait_for(lock, kLossReportLimit, [] { return lossReported; });
}

}  // namespace

void WatchDisplayLoss(std::function<void()> onLost) {
  onDisplayLost = std::move(onLost);
  guiThread = std::this_thread::get_id();
  handlerBeforeWatch = qInstallMessageHandler(WhileRunning);
}

void PreferX11OnWayland() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
  const bool wayland =
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
  // Wayland stays the fallback should X not answer after all.
  if (wayland) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

DisplayStart::DisplayStart() { previousHandler = qInstallMessageHandler(WhileOpening); }

DisplayStart::~DisplayStart() { Opened(); }

void DisplayStart::Opened() {
  if (open_) return;
  open_ = true;
  // Restored before the replay: WhileOpening would append to the very list being walked.
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& message : heldMessages) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category);
    qt_message_output(message.type, context, message.text);
  }
  heldMessages.clear();
}

}  // namespace qm
