// A loopback peer whose owner the system cannot name at the accept (Windows records it only
// once the peer's program has sent on its socket) is asked again once its request is whole,
// before anything of it is logged, shown or answered. Over real TCP to the real listener and
// dispatcher; the system's answers are played by a script: this program links its own
// PeerOwner in place of the platform's.
#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rpc/qt/peer_owner.h"
#include "rpc/qt/stream_socket.h"
#include "rpc/qt/tcp_listener.h"
#include "tests/support/log_lines.h"
#include "tests/support/print_server_client.h"
#include "tests/support/qt/dispatcher_fixture.h"
#include "tests/support/xmlrpc_bodies.h"

namespace qm {

namespace {

constexpr std::uint32_t kThisUser = 4242;
constexpr std::uint32_t kAnotherUser = 1234;
using Owner = std::optional<std::uint32_t>;
using Looks = std::vector<Owner>;

// The owner each look at a peer names, the first at the accept; the last one holds from then on.
struct OwnerScript {
  std::vector<Owner> looks;
  std::map<quint16, std::size_t> asked;  // looks so far, by the peer's port
  std::vector<std::size_t> peersPerLook;
};

OwnerScript& Script() {
  static OwnerScript script;
  return script;
}

}  // namespace

PeerOwner::~PeerOwner() = default;

void PeerOwner::OwnersOfPeers(std::span<const StreamSocket* const> peers, std::span<Owner> owners) {
  OwnerScript& script = Script();
  script.peersPerLook.push_back(peers.size());
  for (std::size_t i = 0; i < peers.size(); ++i) {
    std::size_t& asked = script.asked[peers[i]->PeerPort()];
    owners[i] = script.looks[std::min(asked, script.looks.size() - 1)];
    ++asked;
  }
}

std::uint32_t PeerOwner::ThisUser() { return kThisUser; }

// As where the system names an owner only a while after the socket has sent.
const std::chrono::milliseconds PeerOwner::kNamesLateBy{1000};

}  // namespace qm

Q_DECLARE_METATYPE(qm::Owner)
Q_DECLARE_METATYPE(qm::Looks)

namespace qm::test {

namespace {

constexpr int kLimitMs = 10000;

std::size_t LooksAtTheOnePeer() {
  const std::map<quint16, std::size_t>& asked = Script().asked;
  return asked.size() == 1 ? asked.begin()->second : 0;
}

std::string Refusal(std::string_view who) { return OwnerRefusal(who, kThisUser); }

}  // namespace

class TestOwnerAskedAgain : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Script() = {}; }

  void ownerDecidesOnceTheRequestIsWhole_data() {
    QTest::addColumn<Looks>("answers");  // at the accept, then once the request is whole ...
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("looks");
    QTest::addColumn<QString>("refusal");  // empty: served
    const QByteArray nop = QByteArray::fromStdString(NopBody());
    const QByteArray dialog =
        QByteArray::fromStdString(ShowDialogBody("Sie verfügen über 3,00 Guthabeneinheiten.", true));
    const QString unknown = QString::fromStdString(Refusal(kNoKnownOwner));
    const QString another =
        QString::fromStdString(Refusal("gehört dem Benutzer mit der UID " + std::to_string(kAnotherUser)));
    const int untilTheLookTimeEnds = 0;
    QTest::newRow("this user, known once it has sent") << Looks{{}, kThisUser} << nop << 2 << QString();
    QTest::newRow("root, known once it has sent") << Looks{{}, 0} << nop << 2 << QString();
    QTest::newRow("this user, known a moment after it has sent")
        << Looks{{}, {}, {}, kThisUser} << nop << 4 << QString();
    QTest::newRow("still unknown") << Looks{Owner()} << dialog << untilTheLookTimeEnds << unknown;
    QTest::newRow("another user, known once it has sent")
        << Looks{{}, kAnotherUser} << dialog << 2 << another;
    QTest::newRow("another user at the accept") << Looks{kAnotherUser, kThisUser} << dialog << 1 << another;
    QTest::newRow("this user at the accept") << Looks{kThisUser, {}} << nop << 1 << QString();
  }
  void ownerDecidesOnceTheRequestIsWhole() {
    QFETCH(Looks, answers);
    QFETCH(QByteArray, body);
    QFETCH(int, looks);
    QFETCH(QString, refusal);
    Script().looks = answers;
    DispatcherFixture bench{std::chrono::milliseconds(kLimitMs)};
    QVERIFY(bench.listening);
    CallOptions options;
    options.framing = Framing::BodyInPieces;
    QElapsedTimer clock;
    clock.start();
    PrintServerCall call(bench.port, body.toStdString(), options);
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    if (looks == 0) {
      // Looked for again and again, a pause apart, for the whole look time.
      QVERIFY(clock.elapsed() >= PeerOwner::kNamesLateBy.count());
      QVERIFY(LooksAtTheOnePeer() >= 3);
      QVERIFY(LooksAtTheOnePeer() <=
              static_cast<std::size_t>(2 + PeerOwner::kNamesLateBy / TcpListener::kOwnerLookPause));
    } else {
      QCOMPARE(LooksAtTheOnePeer(), std::size_t(looks));
    }
    QVERIFY(bench.dialogs.shown.empty());
    QVERIFY(bench.host.events.empty());
    QCOMPARE(bench.CountStartingWith("Accept, Adresse: 127.0.0.1"), 1);
    if (refusal.isEmpty()) {
      QCOMPARE(call.Result().bytes, NopReply());
      QVERIFY(call.Result().closedByPeer);
      // Reported accepted before any of its bytes, which come as one block.
      const auto accept = std::find(bench.lines.begin(), bench.lines.end(), "Accept, Adresse: 127.0.0.1");
      const auto received = std::find_if(bench.lines.begin(), bench.lines.end(), [](const std::string& line) {
        return line.starts_with("Received: ");
      });
      QVERIFY(accept < received);
      QTRY_VERIFY_WITH_TIMEOUT(bench.Has("TCP disconnect"), kLimitMs);
      return;
    }
    QVERIFY(!call.Result().Answered());
    QVERIFY(bench.Has(refusal.toStdString()));
    // A refused peer leaves these two lines and nothing of its request.
    QCOMPARE(bench.lines.size(), std::size_t{2});
  }

  // Where one look at the system's table takes long, the peers whose requests are whole at
  // once are asked again in one look, not one after another. Each shuts down its sending side
  // right after its request and still gets its answer.
  void peersWholeTogetherAreAskedAgainInOneLook_data() {
    QTest::addColumn<Owner>("whenWhole");
    QTest::addColumn<QString>("refusal");  // empty: served
    QTest::newRow("this user") << Owner(kThisUser) << QString();
    QTest::newRow("another user") << Owner(kAnotherUser)
                                  << QString::fromStdString(Refusal("gehört dem Benutzer mit der UID " +
                                                                    std::to_string(kAnotherUser)));
  }
  void peersWholeTogetherAreAskedAgainInOneLook() {
    QFETCH(Owner, whenWhole);
    QFETCH(QString, refusal);
    constexpr std::size_t kPeers = 6;
    Script().looks = {Owner(), whenWhole};
    DispatcherFixture bench{std::chrono::milliseconds(kLimitMs)};
    QVERIFY(bench.listening);
    CallOptions options;
    options.framing = Framing::OneSend;
    options.halfClose = true;
    std::vector<std::unique_ptr<PrintServerCall>> calls;
    for (std::size_t i = 0; i < kPeers; ++i)
      calls.push_back(std::make_unique<PrintServerCall>(bench.port, NopBody(), options));
    // All sent before the listener reads any of them: their requests are whole in one round.
    QVERIFY(WaitFor([&] { return std::ranges::all_of(calls, [](const auto& call) { return call->Sent(); }); },
                    std::chrono::milliseconds(kLimitMs)));
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(calls, [](const auto& call) { return call->Done(); }),
                             kLimitMs);
    QCOMPARE(Script().peersPerLook.back(), kPeers);
    QCOMPARE(Script().asked.size(), kPeers);
    for (const auto& [port, looks] : Script().asked) QCOMPARE(looks, std::size_t{2});
    for (const auto& call : calls) {
      if (refusal.isEmpty()) {
        QCOMPARE(call->Result().bytes, NopReply());
      } else {
        QVERIFY(!call->Result().Answered());
      }
    }
    if (!refusal.isEmpty()) QVERIFY(bench.Has(refusal.toStdString()));
  }

  void silentPeerWithoutOwnerEndsAtTheIdleLimit() {
    Script().looks = {Owner()};
    constexpr std::chrono::milliseconds kIdle{200};
    DispatcherFixture bench(kIdle);
    QVERIFY(bench.listening);
    QElapsedTimer clock;
    clock.start();
    PrintServerCall call(bench.port, PrintServerCall::Raw{});
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    QVERIFY(call.Result().closedByPeer);
    QVERIFY(!call.Result().Answered());
    QVERIFY(clock.elapsed() >= kIdle.count() - 20);
    QCOMPARE(LooksAtTheOnePeer(), std::size_t{1});
    QCOMPARE(bench.lines, (std::vector<std::string>{"Accept, Adresse: 127.0.0.1", Refusal(kNoKnownOwner)}));
  }
};

}  // namespace qm::test

QTEST_GUILESS_MAIN(qm::test::TestOwnerAskedAgain)
#include "test_owner_asked_again.moc"
