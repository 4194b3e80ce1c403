// SIGTERM and SIGINT end the program like "Beenden": the handler only writes a byte to a
// socket pair, and the GUI thread does the closing when it reads it.
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "app/qt/termination_signals.h"

namespace qm {

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

void WatchTerminationSignals(QObject* parent, std::function<void()> onTerminate) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent,
                   [notifier, onTerminate = std::move(onTerminate)] {
                     char byte = 0;
                     [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
                     notifier->setEnabled(false);
                     onTerminate();
                   });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace qm
