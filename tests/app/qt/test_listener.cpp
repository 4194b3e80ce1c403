// The listener's side of the exchange over real TCP on loopback: replies without a dialog,
// the peer check, requests that get no answer, listener errors.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rpc/qt/peer_owner.h"
#include "rpc/qt/tcp_listener.h"
#include "tests/support/log_lines.h"
#include "tests/support/print_server_client.h"
#include "tests/support/qt/dispatcher_fixture.h"
#include "tests/support/under_wine.h"
#include "tests/support/xmlrpc_bodies.h"

// Qt Test keeps table cells in a QVariant, so addColumn<Framing> and QFETCH(Framing, ...) rely on
// this registration. It has to stand at global scope, outside the namespaces below, and before the
// first use.
Q_DECLARE_METATYPE(qm::test::Framing)

namespace qm::test {

namespace {

// Upper bound for a single wait, in milliseconds. The QTRY macros return as soon as their
// condition holds, so a passing run does not spend it.
constexpr int kLimitMs = 30000;
// Why a case with silent peers cannot run under Wine.
constexpr const char* kWineNamesNoSilentPeer =
    "Wine's TCP table names no owner for a loopback socket its program has not sent on";

// The expected answer for nop and for quitApplication alike; replies are compared with it byte for
// byte.
const std::string kNopReply = NopReply();

}  // namespace

// Each slot builds its own DispatcherFixture, so the log lines, dialogs and host events it counts
// cannot stem from another case. Qt Test calls a slot ending in _data first, to fill the table for
// the slot of the same name without that ending.
class TestListener : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void nopIsAnsweredAndClosed_data() {
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("defClientIP");
    QTest::newRow("header and body in two sends")
        << Framing::HeaderThenBody << QString() << QStringLiteral("127.0.0.1");
    QTest::newRow("header and body in one send")
        << Framing::OneSend << QString() << QStringLiteral("127.0.0.1");
    QTest::newRow("body cut into pieces")
        << Framing::BodyInPieces << QString() << QStringLiteral("127.0.0.1");
    // The same source address is turned away in refusedPeerGetsNothingAndChangesNothing, so this
    // row shows that the wildcard alone lets it in.
    QTest::newRow("any peer with the wildcard")
        << Framing::HeaderThenBody << QStringLiteral("127.0.0.2") << QStringLiteral("*");
  }
  void nopIsAnsweredAndClosed() {
    QFETCH(Framing, framing);
    QFETCH(QString, source);
    QFETCH(QString, defClientIP);
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    // The fixture is listening already, so the setting has to take effect on the connections
    // accepted from here on.
    bench.settings.DefClientIP = defClientIP.toStdString();
    CallOptions options;
    options.framing = framing;
    options.source = source.toStdString();
    PrintServerCall call(bench.port, NopBody(), options);
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    const Reply& reply = call.Result();
    QCOMPARE(reply.bytes, kNopReply);
    QVERIFY(reply.closedByPeer);
    // An empty source leaves the client on its usual loopback address, and that is the one the
    // accept line must name.
    const std::string peer = source.isEmpty() ? std::string("127.0.0.1") : source.toStdString();
    QVERIFY(bench.Has("Accept, Adresse: " + peer));
    // The client can see the close before the listener has logged its own end of the connection,
    // so this line is waited for and not checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(bench.Has("TCP disconnect"), kLimitMs);
    QVERIFY(bench.host.events.empty());
    QVERIFY(bench.dialogs.shown.empty());
  }

  // The handler for the close request runs while the client still waits. It records whether the
  // full reply has arrived by then, and shuts the dispatcher down from inside that same call.
  void quitApplicationIsAnsweredBeforeTheClose() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    PrintServerCall call(bench.port, QuitApplicationBody());
    bool answeredFirst = false;
    bench.host.onClose = [&] {
      // The event loop is held here: only a reply already sent can reach the peer.
      answeredFirst = WaitFor([&] { return call.BytesReceived() == kNopReply.size(); });
      bench.dispatcher->Shutdown();
    };
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    QCOMPARE(call.Result().bytes, kNopReply);
    QVERIFY(answeredFirst);
    QCOMPARE(bench.host.events, std::vector<std::string>{"CloseMainWindow"});

    // After the shutdown the port must take no connection at all. A refused peer differs: it does
    // get connected and is then closed without a reply.
    PrintServerCall after(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(after.Done(), kLimitMs);
    QVERIFY(!after.Result().connected);
  }

  // The body asks for a dialog, so a request that got past the address check would leave a trace
  // in the log, the dialogs or AlleFolgendenOK. Each of these is checked to be untouched.
  void refusedPeerGetsNothingAndChangesNothing() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    CallOptions options;
    options.source = "127.0.0.2";
    PrintServerCall call(bench.port, ShowDialogBody("Sie verfügen über 3,00 Guthabeneinheiten.", true),
                         options);
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    const Reply& reply = call.Result();
    QVERIFY(reply.connected);
    QVERIFY(reply.closedByPeer);
    QVERIFY(!reply.Answered());
    QVERIFY(bench.Has("Accept, Adresse: 127.0.0.2"));
    QVERIFY(
        bench.Has("Die sendente Client IP (127.0.0.2) stimmt nicht mit dem erwarteten Wert (127.0.0.1) "
                  "überein. Die Verbindung wird deshalb beendet."));
    // The refusal comes before any request text is logged as received.
    QCOMPARE(bench.CountStartingWith("Received: "), 0);
    QVERIFY(bench.dialogs.shown.empty());
    QVERIFY(bench.host.events.empty());
    QVERIFY(!bench.dispatcher->AlleFolgendenOK);

    // The refused peer has not disturbed the one that is served.
    PrintServerCall next(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(next.Done(), kLimitMs);
    QCOMPARE(next.Result().bytes, kNopReply);
  }

  void peersWaitingTogetherAreCheckedTogether() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    // The event loop is held while they connect: they wait in the queue, to be taken in one
    // batch, the print server's calls between foreign ones and one whose peer has gone.
    CallOptions foreign;
    foreign.source = "127.0.0.2";
    std::vector<std::unique_ptr<PrintServerCall>> served;
    std::vector<std::unique_ptr<PrintServerCall>> refused;
    // Wine keeps a reset socket that has sent in its table, with its owner: there it would be
    // served, into a failing send, so the batch goes without it.
    auto gone = UnderWine() ? nullptr : std::make_unique<PrintServerCall>(bench.port, NopBody());
    // Served and refused peers are created in turn, so a decision about one that spilled over to
    // its neighbour in the batch would show up as a wrong or missing reply.
    for (int i = 0; i < 4; ++i) {
      served.push_back(std::make_unique<PrintServerCall>(bench.port, NopBody()));
      refused.push_back(std::make_unique<PrintServerCall>(bench.port, NopBody(), foreign));
    }
    const auto allSent = [](const auto& calls) {
      return std::all_of(calls.begin(), calls.end(), [](const auto& call) { return call->Sent(); });
    };
    // WaitFor is used here, not a QTRY macro: those run the event loop between two looks, and the
    // listener would then take the first peers before the others have queued up.
    QVERIFY(WaitFor([&] { return (!gone || gone->Sent()) && allSent(served) && allSent(refused); }));
    if (gone) {
      // The reset must be complete before the event loop runs again, so that the listener finds a
      // connection in its queue whose peer has already left.
      gone->Reset();
      QVERIFY(WaitFor([&] { return gone->Done(); }));
    }

    for (const auto& call : served) {
      QTRY_VERIFY_WITH_TIMEOUT(call->Done(), kLimitMs);
      QCOMPARE(call->Result().bytes, kNopReply);
    }
    for (const auto& call : refused) {
      QTRY_VERIFY_WITH_TIMEOUT(call->Done(), kLimitMs);
      QVERIFY(!call->Result().Answered());
    }
    // The peer that has gone may be asked for once more, in an event-loop round after the others.
    QTRY_VERIFY_WITH_TIMEOUT(!gone || bench.Has(OwnerRefusal(kNoKnownOwner, PeerOwner::ThisUser())),
                             kLimitMs);
    // Four served peers give four commands. A fifth would mean that the request of the reset peer,
    // or of a refused one, had been carried out.
    QCOMPARE(bench.CountStartingWith("Befehl erkannt: nop"), 4);
    QCOMPARE(bench.CountStartingWith("TCP-Fehler ("), 0);

    PrintServerCall next(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(next.Done(), kLimitMs);
    QCOMPARE(next.Result().bytes, kNopReply);
  }

  void failingRequestLeavesOnlyItsOwnConnectionUnanswered_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");
    const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    // The valid body is reused in the rows with a faulty header, so that the header alone is what
    // makes them fail.
    const std::string nop = NopBody();
    const std::string unknown =
        "<?xml "
        "version='1.0'?>\n<methodCall>\n<methodName>Nop</methodName>\n<params>\n</params>\n</methodCall>\n";
    QTest::newRow("another method") << bytes("GET / HTTP/1.0\r\n\r\n") << QByteArray();
    QTest::newRow("a wrong content type")
        << bytes("POST /RPC2 HTTP/1.0\r\nContent-Type: text/html\r\nContent-Length: " +
                 std::to_string(nop.size()) + "\r\n\r\n")
        << bytes(nop);
    // The header announces five bytes fewer than are sent, so the surplus must make the request
    // fail instead of being cut off silently.
    QTest::newRow("a length that does not match the body")
        << bytes(RequestHeader("127.0.0.1", 7654, nop.size() - 5)) << bytes(nop);
    QTest::newRow("a method of another case")
        << bytes(RequestHeader("127.0.0.1", 7654, unknown.size())) << bytes(unknown);
    // The explicit size is needed because the data begins with a zero byte, where a plain C string
    // would end.
    QTest::newRow("binary noise") << QByteArray("\x00\xff\x10POST /RPC2 HTTP/1.0\r\n", 23)
                                  << QByteArray(300, '\xfe');
  }
  void failingRequestLeavesOnlyItsOwnConnectionUnanswered() {
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    PrintServerCall bad(bench.port, PrintServerCall::Raw{header.toStdString(), body.toStdString()});
    // The second peer connects only after the failure has been logged, so its correct reply shows
    // that the listener goes on serving after a bad request.
    QTRY_VERIFY_WITH_TIMEOUT(bench.Has("Datenfehler bei TCP-Receive"), kLimitMs);
    PrintServerCall good(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(good.Done() && bad.Done(), kLimitMs);
    QVERIFY(!bad.Result().Answered());
    QCOMPARE(good.Result().bytes, kNopReply);
    QVERIFY(bench.dialogs.shown.empty());
    QVERIFY(bench.host.events.empty());
  }

  void aBurstBeyondOneBatchIsTakenWhole() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    // Refused by their address, each is closed as soon as it is taken: none may wait for a
    // later connect to wake the listener once a batch has ended before the queue did.
    CallOptions options;
    options.source = "127.0.0.2";
    // Two full batches still leave one peer over, so the queue is emptied only if the listener
    // comes back for a third round by itself.
    constexpr auto kBurst = static_cast<std::size_t>(2 * TcpListener::kAcceptBatch + 1);
    std::vector<std::unique_ptr<PrintServerCall>> burst;
    while (burst.size() < kBurst) {
      burst.push_back(std::make_unique<PrintServerCall>(bench.port, PrintServerCall::Raw{}, options));
    }
    for (const auto& call : burst) {
      QTRY_VERIFY_WITH_TIMEOUT(call->Done(), kLimitMs);
      QVERIFY(call->Result().closedByPeer);
    }
  }

  void idleConnectionIsClosedWithoutReply_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("a silent peer") << QByteArray();
    // The header promises the length of a nop body that is never sent, so the request stays
    // incomplete until the idle limit ends it.
    QTest::newRow("a header whose body never comes")
        << QByteArray::fromStdString(RequestHeader("127.0.0.1", 7654, NopBody().size()));
  }
  void idleConnectionIsClosedWithoutReply() {
    QFETCH(QByteArray, header);
    if (header.isEmpty() && UnderWine()) QSKIP(kWineNamesNoSilentPeer);
    constexpr std::chrono::milliseconds kIdle{200};
    DispatcherFixture bench(kIdle);
    QVERIFY(bench.listening);
    QElapsedTimer clock;
    clock.start();
    PrintServerCall call(bench.port, PrintServerCall::Raw{header.toStdString(), {}});
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    const Reply& reply = call.Result();
    QVERIFY(reply.closedByPeer);
    QVERIFY(!reply.Answered());
    // The clock starts before the connect, so the time measured covers the whole idle period. The
    // 20 ms allow for a timer that fires a little early: 200 - 20 = 180 ms is the least accepted.
    QVERIFY(clock.elapsed() >= kIdle.count() - 20);
    // Under Wine the table may not name the owner yet at the accept, and a request that never
    // becomes whole gives no second look: the peer then ends as one without a known owner.
    QVERIFY(bench.Has("TCP disconnect") ||
            (UnderWine() && bench.Has(OwnerRefusal(kNoKnownOwner, PeerOwner::ThisUser()))));
  }

  void aWaitingConnectionMakesRoomBeyondTheLimit() {
    if (UnderWine()) QSKIP(kWineNamesNoSilentPeer);
    // A long idle limit keeps the silent peers from being closed for their silence while the
    // places are being filled.
    DispatcherFixture bench(std::chrono::milliseconds(20000));
    QVERIFY(bench.listening);
    // The oldest has sent its header, the next oldest nothing; the rest nothing either.
    const std::string header = RequestHeader("127.0.0.1", bench.port, NopBody().size());
    PrintServerCall halfThere(bench.port, PrintServerCall::Raw{header, {}});
    // Waiting for this line, and for the second accept below, fixes the order of age: halfThere is
    // the oldest connection, oldestSilent the next.
    QTRY_VERIFY_WITH_TIMEOUT(bench.Has("... Header wurde empfangen"), kLimitMs);
    PrintServerCall oldestSilent(bench.port, PrintServerCall::Raw{});
    QTRY_COMPARE_WITH_TIMEOUT(bench.CountStartingWith("Accept, Adresse: "), 2, kLimitMs);
    std::vector<std::unique_ptr<PrintServerCall>> silent;
    // The 2 stands for halfThere and oldestSilent, so that together with them exactly
    // kMaxConnections are open.
    while (silent.size() + 2 < TcpListener::kMaxConnections) {
      silent.push_back(std::make_unique<PrintServerCall>(bench.port, PrintServerCall::Raw{}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(bench.CountStartingWith("Accept, Adresse: "), TcpListener::kMaxConnections,
                              kLimitMs);

    // One connection too many: the oldest silent peer must give up its place, although halfThere
    // is older, because a request that has begun to arrive is spared.
    PrintServerCall beyond(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(beyond.Done() && oldestSilent.Done(), kLimitMs);
    QCOMPARE(beyond.Result().bytes, kNopReply);
    QVERIFY(oldestSilent.Result().closedByPeer);
    QVERIFY(!oldestSilent.Result().Answered());
    QVERIFY2(!halfThere.Done(), "a request half there made room before a silent peer");
    for (const auto& call : silent) QVERIFY(!call->Done());
    QCOMPARE(bench.CountStartingWith("TCP-Fehler ("), 0);
    halfThere.HangUp();
    for (auto& call : silent) call->HangUp();
  }

  void portInUseIsReportedWithTheMessageBox() {
    QTcpServer holder;
    // Port 0 lets the system pick a free port, which holder keeps occupied for the whole case so
    // that Listen must fail on it.
    QVERIFY(holder.listen(QHostAddress::AnyIPv4, 0));
    DispatcherFixture bench(std::chrono::milliseconds(200), false);
    QVERIFY(!bench.dispatcher->Listen(holder.serverPort()));
    QCOMPARE(bench.dispatcher->Port(), holder.serverPort());
    const std::string prefix = "TCP-Fehler (192.0.2.1): listen: [10048] ";
    QCOMPARE(bench.CountStartingWith(prefix), 1);
    std::string errorText;
    for (const std::string& line : bench.lines) {
      // The cut starts where the prefix has its "listen: " part, so errorText holds the failure
      // from there to the line end, without the part that names the address.
      if (line.starts_with(prefix))
        errorText = line.substr(prefix.size() - std::string("listen: [10048] ").size());
    }
    QVERIFY(errorText.ends_with("\r\n"));
    // The log line ends in CR LF, the text handed to the message box does not. The check above
    // also ensures that there are two characters to drop.
    errorText.resize(errorText.size() - 2);
    QVERIFY(bench.dialogs.shown.empty());
    QVERIFY(bench.dialogs.informed.empty());
    QCOMPARE(bench.dialogs.listenErrors.size(), std::size_t{1});
    const auto& box = bench.dialogs.listenErrors[0];
    QCOMPARE(box.error, ListenError::PortInUse);
    QCOMPARE(box.port, int{holder.serverPort()});
    QCOMPARE(box.failure, errorText);
  }
};

}  // namespace qm::test

QTEST_GUILESS_MAIN(qm::test::TestListener)
#include "test_listener.moc"
