#include "app/qt/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace qm {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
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
      const bool sent = socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(kRetryMs);
  }
  return false;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A request is one short line; anything else is no copy of this program.
      const QByteArray request = socket->read(kShowRequest.size());
      socket->disconnectFromServer();
      if (request == kShowRequest && onShowRequested) onShowRequested();
    });
  }
}

}  // namespace qm
