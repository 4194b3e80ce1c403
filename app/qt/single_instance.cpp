#include "app/qt/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <utility>

namespace qm {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
// The running copy's word that it has shown the box.
const QByteArray kShown = QByteArrayLiteral("shown\n");
const QByteArray kStatusRequest = QByteArrayLiteral("status\n");
const QByteArray kQuitRequest = QByteArrayLiteral("quit\n");
// The first copy may be between taking the lock and listening; it needs far less.
constexpr int kAnswerLimitMs = 5000;
constexpr int kRetryMs = 50;
// A status reply is a few short lines; more is no copy of this program.
constexpr qint64 kMaxStatusReply = qint64{64} * 1024;

}  // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      socketPath_(folder + QStringLiteral("/quotamelder.socket")),
      lock_(folder + QStringLiteral("/quotamelder.lock")) {
  // Held for the program's whole life: only a dead holder makes the lock stale.
  lock_.setStaleLockTime(0);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

SingleInstance::Start SingleInstance::BecomeFirst() {
  if (!lock_.tryLock(0)) return lock_.error() == QLockFile::LockFailedError ? Start::Second : Start::Failed;
  // Holding the lock, any socket file left there is a crashed copy's.
  QLocalServer::removeServer(socketPath_);
  server_.listen(socketPath_);
  return Start::First;
}

QString SingleInstance::LockError() const {
  return lock_.error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                     : QStringLiteral("the lock file cannot be made");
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

void SingleInstance::Handler::Set(std::function<void()> run) {
  run_ = std::move(run);
  if (std::exchange(pending_, false)) run_();
}

void SingleInstance::Handler::Request() {
  if (run_) {
    run_();
  } else {
    pending_ = true;
  }
}

std::optional<std::string> SingleInstance::AskFirstForStatus() {
  const QDeadlineTimer deadline(kAnswerLimitMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
  socket.write(kStatusRequest);
  QByteArray reply;
  // The running copy closes once the reply is out.
  while (socket.state() == QLocalSocket::ConnectedState && reply.size() < kMaxStatusReply &&
         !deadline.hasExpired()) {
    socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    reply += socket.readAll();
  }
  reply += socket.readAll();
  return reply.left(kMaxStatusReply).toStdString();
}

SingleInstance::Quit SingleInstance::AskFirstToQuit(std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  // Open until the copy has ended: the request is read whole before this side closes.
  QLocalSocket socket;
  bool asked = false;
  while (true) {
    // The lock is free once the copy has ended, or when none ran; held by a live copy only.
    if (lock_.tryLock(0)) {
      lock_.unlock();
      return asked ? Quit::Ended : Quit::NoneRuns;
    }
    if (lock_.error() != QLockFile::LockFailedError || deadline.hasExpired()) return Quit::StillRuns;
    if (!asked) {
      socket.connectToServer(socketPath_);
      // A copy between taking the lock and listening is asked on the next round.
      if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        socket.write(kQuitRequest);
        asked = socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
      }
    }
    QThread::msleep(kRetryMs);
  }
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A request is one short line; anything else is no copy of this program.
      if (!socket->canReadLine() && socket->bytesAvailable() < kStatusRequest.size()) return;
      const QByteArray request = socket->readLine(kStatusRequest.size() + 1);
      if (request == kStatusRequest && statusReply) socket->write(QByteArray::fromStdString(statusReply()));
      if (request == kShowRequest) {
        show_.Request();
        socket->write(kShown);
      }
      if (request == kQuitRequest) quit_.Request();
      // Leaves once what was written has gone out.
      socket->disconnectFromServer();
    });
  }
}

}  // namespace qm
