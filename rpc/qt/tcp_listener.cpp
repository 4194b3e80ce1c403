#include "rpc/qt/tcp_listener.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <utility>

#include "rpc/qt/connection.h"
#include "rpc/qt/socket_error.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

// After the system ran out of descriptors, Qt stops accepting until told to go on.
constexpr std::chrono::milliseconds kResumeAfter{1000};

}  // namespace

// Takes the accepted descriptor straight to a Connection: no pending queue in between.
class TcpListener::Server : public QTcpServer {
 public:
  explicit Server(std::function<void(qintptr)> onIncoming) : onIncoming_(std::move(onIncoming)) {}

 protected:
  void incomingConnection(qintptr descriptor) override { onIncoming_(descriptor); }

 private:
  std::function<void(qintptr)> onIncoming_;
};

TcpListener::TcpListener(Log& log, const Settings& settings, std::chrono::milliseconds idleLimit,
                         QObject* parent)
    : QObject(parent),
      log_(log),
      settings_(settings),
      idleLimit_(idleLimit),
      server_(std::make_unique<Server>([this](qintptr descriptor) { OnIncoming(descriptor); })) {
  connect(server_.get(), &QTcpServer::acceptError, this, &TcpListener::OnAcceptError);
}

TcpListener::~TcpListener() { CloseAll(); }

bool TcpListener::Listen(quint16 port) {
  port_ = port;
  // Qt's listener sets SO_REUSEADDR itself on Unix; a port in TIME_WAIT can be taken again.
  if (server_->listen(QHostAddress::AnyIPv4, port)) return true;
  Q_EMIT Failed(SocketErrorText("listen", server_->serverError(), server_->errorString()), nullptr);
  return false;
}

quint16 TcpListener::Port() const { return server_->isListening() ? server_->serverPort() : port_; }

void TcpListener::CloseAll() {
  server_->close();
  for (Connection* connection : findChildren<Connection*>(Qt::FindDirectChildrenOnly)) connection->Abort();
}

void TcpListener::OnIncoming(qintptr descriptor) {
  StreamSocket socket(descriptor);
  if (open_ >= kMaxConnections) {
    socket.Close();
    Q_EMIT Failed(SocketErrorText("accept", QAbstractSocket::SocketResourceError,
                                  QStringLiteral("Too many open connections")),
                  nullptr);
    return;
  }
  if (!socket.Open()) {
    socket.Close();
    Q_EMIT Failed(SocketErrorText("accept", socket.ErrorKind(), socket.ErrorText()), nullptr);
    return;
  }
  auto* connection = new Connection(std::move(socket), log_, settings_.Tolerant, idleLimit_, this);
  ++open_;
  connect(connection, &Connection::Received, this, &TcpListener::Received);
  connect(connection, &Connection::Failed, this, &TcpListener::Failed);
  connect(connection, &Connection::Disconnected, this, [this](Connection* gone) {
    --open_;
    Q_EMIT Disconnected(gone);
  });
  const QPointer<Connection> accepted(connection);
  // The handler may refuse and abort the connection; then none of its bytes are read.
  Q_EMIT Accepted(connection);
  // The print server's request has usually arrived by now: no round through the event loop.
  // Qt accepts on until the queue is empty, and a peer answered here may already be back,
  // so only one such connection at a time: the next waits for it to be deleted, which
  // happens in the event loop. Otherwise a busy listener never returns there.
  if (!accepted) return;
  const bool readAtOnce = readAtAccept_.isNull();
  if (readAtOnce) readAtAccept_ = accepted;
  accepted->Start(readAtOnce);
}

void TcpListener::OnAcceptError(QAbstractSocket::SocketError error) {
  Q_EMIT Failed(SocketErrorText("accept", error, server_->errorString()), nullptr);
  QTimer::singleShot(kResumeAfter, server_.get(), [server = server_.get()] {
    if (server->isListening()) server->resumeAccepting();
  });
}

}  // namespace qm
