// The cost of Qt's own socket path, for the load comparison: a QTcpServer that answers
// every request with the fixed "nop" reply, without parsing and without logging.
//
//   bare_qt_server [--raw] [PORT]     (PORT 0 or none: any free port)
//
// Default: the same steps as the program's listener (own incomingConnection, one QTcpSocket
// per connection, readyRead, one write, graceful close, deferred delete).
// --raw: the accepted descriptor is served without QTcpSocket, through one QSocketNotifier
// and plain POSIX calls, reading at once what has already arrived: the lean path that a
// listener could take on POSIX systems, measured against the default.
//
// Prints "listening PORT" once it accepts calls, then serves until killed.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstdio>

namespace {

const QByteArray kReply = QByteArrayLiteral(
    "HTTP/1.0 200 OK\r\nServer: Quotamelder 1.7\r\nDate: today\r\nContent-Type: text/xml\r\n"
    "Content-Length: 126\r\n\r\n"
    "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value><boolean>1</boolean></value></param> "
    "</params> </methodResponse>");
// The print server's body ends so; no other look at the bytes.
const QByteArray kRequestEnd = QByteArrayLiteral("</methodCall>\n");

void ServeWithSocket(QObject* parent, qintptr descriptor) {
  auto* socket = new QTcpSocket(parent);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  auto* received = new QByteArray;
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received] {
    received->append(socket->readAll());
    if (!received->endsWith(kRequestEnd)) return;
    socket->write(kReply);
    socket->flush();
    socket->disconnectFromHost();
  });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
    delete received;
    socket->deleteLater();
  });
}

// One descriptor, one notifier. After the reply the sending side is shut, and the
// descriptor is closed on the peer's end of stream, so a close never resets unread bytes.
class RawConnection : public QObject {
 public:
  RawConnection(int descriptor, QObject* parent)
      : QObject(parent), descriptor_(descriptor), readable_(descriptor, QSocketNotifier::Read) {
    fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    connect(&readable_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    // The request has usually arrived by the time it is accepted: no round through the loop.
    OnReadable();
  }

 private:
  void OnReadable() {
    char chunk[16384];
    for (;;) {
      const ssize_t got = ::recv(descriptor_, chunk, sizeof chunk, 0);
      if (got > 0) {
        if (!replied_) received_.append(chunk, got);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      Close();  // end of stream or error
      return;
    }
    if (replied_ || !received_.endsWith(kRequestEnd)) return;
    replied_ = true;
    ::send(descriptor_, kReply.constData(), static_cast<size_t>(kReply.size()), MSG_NOSIGNAL);
    ::shutdown(descriptor_, SHUT_WR);
  }

  void Close() {
    readable_.setEnabled(false);
    ::close(descriptor_);
    deleteLater();
  }

  int descriptor_;
  QSocketNotifier readable_;
  QByteArray received_;
  bool replied_ = false;
};

class BareServer : public QTcpServer {
 public:
  explicit BareServer(bool raw) : raw_(raw) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    if (raw_) {
      new RawConnection(static_cast<int>(descriptor), this);
    } else {
      ServeWithSocket(this, descriptor);
    }
  }

 private:
  bool raw_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const bool raw = args.removeAll(QStringLiteral("--raw")) > 0;
  const quint16 port = args.isEmpty() ? 0 : args.first().toUShort();
  BareServer server(raw);
  if (!server.listen(QHostAddress::AnyIPv4, port)) {
    std::fputs(("listen: " + server.errorString().toLocal8Bit() + "\n").constData(), stderr);
    return 1;
  }
  std::fputs(("listening " + QByteArray::number(server.serverPort()) + "\n").constData(), stdout);
  std::fflush(stdout);
  return QCoreApplication::exec();
}
