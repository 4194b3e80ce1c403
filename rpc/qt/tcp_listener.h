#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "rpc/qt/connection.h"
#include "rpc/qt/listen_socket.h"
#include "rpc/qt/peer_owner.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

class Log;

// The listener of the print server's calls on every IPv4 address of the workstation.
// Each accepted peer that passes the check becomes a Connection, reported once before any
// of its bytes; a refused peer costs one accept and one close. The owners of the peers on
// this machine that wait together are asked together; a peer whose owner is not known yet is
// asked again once its request is whole, together with the others whose requests became whole
// meanwhile (a few times more, a moment apart, while it stays unknown), and reported only
// when it passes then.
class TcpListener : public QObject, private ConnectionOwner {
  Q_OBJECT

 public:
  // More simultaneous connections than the print server ever opens. Beyond it, a call whose
  // peer has ended makes room, else one still waiting for its request (see MakeRoom); when
  // every one is being served, the new one is closed.
  static constexpr int kMaxConnections = 64;
  // Well above the connections served: a connect that overflows the queue costs its peer a
  // SYN retransmit, a second or more.
  static constexpr int kBacklog = 256;
  // Accepts per wake-up; then the connections already accepted get their turn. The peers
  // checked at once are at most as many.
  static constexpr int kAcceptBatch = 32;
  // Descriptors kept free for the toolkit and the display's connection: a dialog that opens
  // while connections pile up never waits for one (it would wait inside the display's
  // library, and the whole program with it). Where the limit is low, fewer connections are
  // held at once; beyond them the rules of kMaxConnections hold.
  static constexpr std::size_t kDescriptorReserve = 32;
  // After running out of descriptors, accepting rests this long instead of retrying at once.
  static constexpr std::chrono::milliseconds kRestAfterExhaustion{1000};
  // Where the system may name the owner of a socket that has just sent only a moment later
  // (PeerOwner::kNamesLateBy), an owner still unknown once the request is whole is looked for
  // again, this far apart, until then, before the peer is refused as one without a known
  // owner. Its idle limit holds meanwhile.
  static constexpr std::chrono::milliseconds kOwnerLookPause{40};

  // True when the peer's address is to be served.
  using PeerCheck = std::function<bool(const StreamSocket& socket)>;
  // True when a peer on this machine is to be served, by the user owning its socket (none
  // when that is not known).
  using OwnerCheck = std::function<bool(const StreamSocket& socket, std::optional<std::uint32_t> owner)>;

  TcpListener(Log& log, const Settings& settings, std::chrono::milliseconds idleLimit, PeerCheck admit,
              OwnerCheck admitOwner, QObject* parent = nullptr);
  ~TcpListener() override;

  // On failure, Failed is emitted with the listen step's failure and the result is false.
  bool Listen(quint16 port);
  // The bound port, or the one asked for when not listening.
  [[nodiscard]] quint16 Port() const;
  [[nodiscard]] bool Listening() const;
  // Shut-down: the listener and every connection, at once; a reply the system has taken
  // still reaches its peer.
  void CloseAll();

 Q_SIGNALS:
  void Accepted(qm::Connection* connection);
  // A read has brought block; connection->Request() holds it with what came before.
  void Received(qm::Connection* connection, std::string_view block);
  // connection is null for an error of the listener itself.
  void Failed(const qm::SocketFailure& failure, qm::Connection* connection);
  void Disconnected(qm::Connection* connection);
  // A held call's peer has ended its sending side; it may still wait for the reply.
  void PeerEnded(qm::Connection* connection);

 private:
  void OnIncoming();
  // Why a batch ended: nobody was waiting any more, accepting failed (and rests), or another
  // reason (all that waited are taken, the count of accepts, a refused peer, the descriptor
  // ceiling).
  enum class BatchEnd { NoneWaiting, Failed, Other };
  // Accepts the peers waiting now into batch_, each accept counted in accepts up to
  // kAcceptBatch.
  BatchEnd AcceptWaiting(int& accepts);
  // Asks the owners of batch_'s peers on this machine at once and serves the admitted peers.
  void CheckAndServe();
  // Makes an admitted peer a connection, with room made for it when every place is taken.
  void Serve(StreamSocket socket, Connection::Owner owner);
  // False when the connection is to be closed: every slot is taken by a call being served.
  bool MakeRoom();
  // Reads the held calls, oldest first, until one whose peer has ended is closed for it.
  bool RoomFromEndedPeers();
  // Out of descriptors or another failure of the accept: one line for the whole spell, a rest.
  void Rest(ListenSocket::Status status);
  void Resume();
  // Asks the owners of the connections whose requests are whole at once, the oldest
  // kMostAtOnce of them, and admits or refuses each; the rest in the next round.
  void AskOwners();
  // The connections whose owners were still unknown are asked once more, together.
  void AskOwnersAgain();
  void ScheduleIdleCheck();
  void CloseIdle();
  void DeleteGone();

  // ConnectionOwner
  void OnReceived(Connection& connection, std::string_view block) override;
  void OnFailed(const SocketFailure& failure, Connection& connection) override;
  void OnPeerEnded(Connection& connection) override;
  void OnRescheduled(Connection& connection) override;
  void OnRequestWhole(Connection& connection) override;
  void OnVouched(Connection& connection) override;
  void OnGone(Connection& connection) override;

  Log& log_;
  const Settings& settings_;
  std::chrono::milliseconds idleLimit_;
  PeerCheck admit_;
  OwnerCheck admitOwner_;
  PeerOwner peerOwner_;
  ListenSocket socket_;
  std::unique_ptr<QSocketNotifier> incoming_;
  QTimer rest_;
  QTimer idleCheck_;
  QTimer ownerLookPause_;
  // The peers accepted together that passed the address check, kept for its capacity; which
  // of them are on this machine, their owners, and which are served.
  std::vector<StreamSocket> batch_;
  std::array<bool, kAcceptBatch> local_{};
  std::array<bool, kAcceptBatch> admitted_{};
  std::array<Connection::Owner, kAcceptBatch> ownerAtAccept_{};
  std::array<const StreamSocket*, kAcceptBatch> localPeers_{};
  std::array<std::optional<std::uint32_t>, kAcceptBatch> owners_{};
  // The connections whose owners are to be asked again, oldest request first, and those
  // being asked now (null once gone).
  std::vector<Connection*> unanswered_;
  std::array<Connection*, PeerOwner::kMostAtOnce> asking_{};
  std::array<const StreamSocket*, PeerOwner::kMostAtOnce> askingPeers_{};
  std::array<std::optional<std::uint32_t>, PeerOwner::kMostAtOnce> answers_{};
  // Those whose owners were still unknown, to be asked again after kOwnerLookPause.
  std::vector<Connection*> unknownOwners_;
  // Open connections, oldest accept first.
  std::list<Connection*> open_;
  // Gone, deleted once their own calls have returned.
  std::vector<Connection*> gone_;
  bool accepting_ = false;      // inside OnIncoming, which deletes the gone ones at its end
  bool acceptFailing_ = false;  // since the last accept that worked
  // The descriptor limit, as it stood when listening began, less the reserve, and the
  // connections that fit below it beside the descriptors open then.
  std::size_t descriptorCeiling_ = 0;
  int maxConnections_ = kMaxConnections;
  quint16 port_ = 0;
};

}  // namespace qm
