// SIGTERM, SIGINT and SIGHUP end the program like "Beenden": the handler only writes a byte to
// a socket pair, and the GUI thread does the closing when it reads it.
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "app/qt/termination_signals.h"

namespace qm {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t requested = 0;

void OnSignal(int number) {
  if (requested != 0) {
    // The shutdown asked for before has not finished: this one ends the program as if no
    // handler were set.
    ::signal(number, SIG_DFL);
    ::raise(number);
    return;
  }
  requested = 1;
  // The handler may interrupt any call of the GUI thread, which reads errno after it.
  const int savedErrno = errno;
  const char byte = 1;
  // Non-blocking: a full pipe already holds a byte to wake the GUI thread.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void WatchTerminationSignals(QObject* parent, std::function<void()> onTerminate) {
  // Close-on-exec: no program started from here inherits it.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent,
                   [notifier, onTerminate = std::move(onTerminate)] {
                     char byte = 0;
                     [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
                     notifier->setEnabled(false);
                     onTerminate();
                   });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : kSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) ::sigaction(number, &action, nullptr);
}

}  // namespace qm
