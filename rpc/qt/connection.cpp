#include "rpc/qt/connection.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "rpc/qt/socket_error.h"

namespace qm {

namespace {

std::string DottedIPv4(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  // An IPv4-mapped IPv6 peer is shown as the plain IPv4 address it stands for.
  return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

}  // namespace

Connection::Connection(QTcpSocket* socket, Log& log, bool tolerant, std::chrono::milliseconds idleLimit,
                       QObject* parent)
    : QObject(parent), socket_(socket), call_(log, tolerant), peer_(DottedIPv4(socket->peerAddress())) {
  socket_->setParent(this);
  socket_->setReadBufferSize(kMaxBlock);
  idle_.setSingleShot(true);
  idle_.setInterval(idleLimit);
  // A peer that neither completes its request nor closes must not hold the slot forever.
  connect(&idle_, &QTimer::timeout, this, &Connection::Abort);
  connect(socket_, &QTcpSocket::readyRead, this, &Connection::OnReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &Connection::OnGone);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // The peer closing is a disconnect, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    Q_EMIT Failed(SocketErrorText("socket", error, socket_->errorString()), this);
  });
  idle_.start();
}

Connection::~Connection() {
  // Destroyed without having gone (the listener torn down): no signals any more.
  socket_->disconnect(this);
}

bool Connection::IsOpen() const {
  return !gone_ && !closing_ && socket_->state() == QAbstractSocket::ConnectedState;
}

std::string Connection::GetMessage() {
  const QByteArray block = socket_->read(kMaxBlock);
  return std::string(block.constData(), static_cast<std::size_t>(block.size()));
}

void Connection::SendMessage(std::string_view bytes) {
  if (!IsOpen()) return;
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket_->flush();
}

void Connection::Disconnect() {
  if (gone_ || closing_) return;
  closing_ = true;
  // Also bounds a close that never completes because the peer stops reading.
  idle_.start();
  socket_->disconnectFromHost();
}

void Connection::Abort() {
  if (gone_) return;
  closing_ = true;
  socket_->abort();
  OnGone();  // abort reports no disconnect when the socket was already closing
}

void Connection::HoldOpen() { idle_.stop(); }

void Connection::OnReadyRead() {
  if (closing_) {
    socket_->readAll();  // the exchange is over; later bytes mean nothing
    return;
  }
  // The idle limit counts from the accept: a peer that trickles bytes is not served longer.
  Q_EMIT Received(this);
}

void Connection::OnGone() {
  if (gone_) return;
  gone_ = true;
  idle_.stop();
  Q_EMIT Disconnected(this);
  // Never delete while one of the socket's signals may be on the stack.
  deleteLater();
}

}  // namespace qm
