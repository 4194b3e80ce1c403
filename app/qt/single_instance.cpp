#include "app/qt/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <utility>

namespace qm {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
// The running copy's word that it has shown the box.
const QByteArray kShown = QByteArrayLiteral("shown\n");
// The first copy may be between taking the lock and listening; it needs far less.
constexpr int kAnswerLimitMs = 5000;
constexpr int kRetryMs = 50;

// XDG_RUNTIME_DIR, or Qt's own per-user folder where the session has none.
QString RuntimeFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

}  // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent),
      socketPath_(RuntimeFolder() + QStringLiteral("/quotamelder.socket")),
      lock_(RuntimeFolder() + QStringLiteral("/quotamelder.lock")) {
  // Held for the program's whole life: only a dead holder makes the lock stale.
  lock_.setStaleLockTime(0);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

bool SingleInstance::BecomeFirst() {
  if (!lock_.tryLock(0)) return lock_.error() != QLockFile::LockFailedError;
  // Holding the lock, any socket file left there is a crashed copy's.
  QLocalServer::removeServer(socketPath_);
  server_.listen(socketPath_);
  return true;
}

bool SingleInstance::AskFirstToShowBalance() {
  const QDeadlineTimer deadline(kAnswerLimitMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      socket.write(kShowRequest);
      // Only the running copy's answer tells that it took the request: it may still be starting.
      QByteArray answer;
      while (answer.size() < kShown.size() &&
             socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        answer += socket.read(kShown.size() - answer.size());
      }
      return answer == kShown;
    }
    QThread::msleep(kRetryMs);
  }
  return false;
}

void SingleInstance::OnShowRequested(std::function<void()> show) {
  onShowRequested_ = std::move(show);
  if (std::exchange(showRequested_, false)) onShowRequested_();
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A request is one short line; anything else is no copy of this program.
      const QByteArray request = socket->read(kShowRequest.size());
      if (request == kShowRequest) {
        if (onShowRequested_) {
          onShowRequested_();
        } else {
          showRequested_ = true;  // shown once the program is ready
        }
        socket->write(kShown);
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace qm
