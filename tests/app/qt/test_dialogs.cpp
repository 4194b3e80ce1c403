// The two methods that involve the user, with the user played by a script: answers,
// costs, the one-dialog-at-a-time queue, and shut-down while a dialog is open.
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "rpc/qt/tcp_listener.h"
#include "tests/support/print_server_client.h"
#include "tests/support/qt/dispatcher_fixture.h"
#include "tests/support/under_wine.h"
#include "tests/support/xmlrpc_bodies.h"

// Makes the enum known to QVariant, which carries the answer column of the data-driven cases from
// addColumn to QFETCH. The macro specialises a Qt template, so it has to stand outside every
// namespace and before the first use.
Q_DECLARE_METATYPE(qm::UserDialogs::Answer)

namespace qm::test {

namespace {

// Upper bound for one wait, not a delay: the QTRY macros run the event loop and go on as soon as
// their condition holds, so only a failing case takes this long.
constexpr int kLimitMs = 30000;
// For a reply of many megabytes, which a busy machine (or a sanitizer build) takes long to carry.
constexpr int kLongLimitMs = 60000;
// Why a case with a half-closed peer cannot run under Wine: its owner is asked once its call
// has come, and by then it has shut down its sending side.
constexpr const char* kWineNamesNoHalfClosedPeer =
    "Wine's TCP table has no row, so no owner, for a half-closed loopback socket";
// The amounts are read out of this text, with a decimal comma, and counted in hundredths: 7,25
// gives 725, and the cost of 1,50 leaves 725 - 150 = 575. Changing a number here means changing
// kRead and kCostTaken, and the 575 in confirmationAnswers.
const std::string kText =
    "Ihr Druckauftrag umfasst 5 Seiten und wird 1,50 Guthabeneinheiten kosten. Zur Zeit verfügen Sie über "
    "7,25 "
    "Guthabeneinheiten.";
// The balance kText gives, and what is left once its job is confirmed.
const std::string kRead = FakeHost::Refreshed(725);
const std::string kCostTaken = FakeHost::Refreshed(575);
// Replies are compared as whole byte strings, HTTP header and XML envelope included, so a change
// in either shows up in nearly every case below.
const std::string kOkReply = HttpReply(ValueResponse("<base64>" + Base64("OK") + "</base64>"));
const std::string kCancelReply = HttpReply(ValueResponse("<base64>" + Base64("CANCEL") + "</base64>"));
const std::string kNopReply = NopReply();

// A "showDialog" call: the first-message step, then the balance as read from its text.
std::vector<std::string> ShowDialogEvents(const std::string& balanceShown) {
  // The cases compare the whole list, so a missing, additional or swapped event fails them.
  return {"FirstShowDialog", balanceShown};
}

}  // namespace

// Plays complete calls against a listening dispatcher while a script answers its dialogs. Each
// case builds its own DispatcherFixture, queues the answers in the order in which dialogs will
// open, then starts PrintServerCall peers and runs the event loop until they are done. The
// function given to a held script is polled while its dialog is open; it starts further calls,
// makes peers leave, and closes the dialog by returning true. Afterwards the reply bytes, host
// events, shown dialogs and log lines are compared.
class TestDialogs : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A message box has no choice to report, yet its call gets OK only after the box has closed. The
  // script therefore checks for reply bytes as long as the box stands.
  void messageIsAnsweredAfterTheBoxCloses() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    std::unique_ptr<PrintServerCall> call;
    // Starts as true so that the case also fails when the script is never polled.
    bool repliedWhileOpen = true;
    QElapsedTimer open;
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::None, [&] {
      // Held open well past the idle limit: a call on screen stays open.
      if (!open.isValid()) open.start();
      repliedWhileOpen = call->BytesReceived() > 0;
      // Half a second beyond the idle limit, so that a limit still running during the dialog would
      // have closed the connection by then.
      return open.elapsed() > bench.idleLimit.count() + 500;
    }));
    // The script dereferences call, so the pointer has to be filled before the dialog opens and
    // the first poll comes.
    call = std::make_unique<PrintServerCall>(bench.port, ShowDialogBody(kText, false));
    QTRY_VERIFY_WITH_TIMEOUT(call->Done(), kLimitMs);
    QCOMPARE(call->Result().bytes, kOkReply);
    QVERIFY(!repliedWhileOpen);
    QCOMPARE(bench.host.events, ShowDialogEvents(kRead));
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(bench.dialogs.shown[0].kind, std::string("message"));
    QCOMPARE(bench.dialogs.shown[0].text, kText);
    QCOMPARE(bench.dialogs.bringToFront, 1);
    QCOMPARE(bench.dialogs.overran, 0);
  }

  // An empty reply means that the connection closes without a byte, and an empty logLine that no
  // line starting with "Benutzer: " may appear at all.
  void confirmationAnswers_data() {
    QTest::addColumn<UserDialogs::Answer>("answer");
    QTest::addColumn<bool>("alleErlauben");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("logLine");
    QTest::addColumn<bool>("costTaken");
    const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    QTest::newRow("Yes takes the cost after the reply")
        << UserDialogs::Answer::Yes << false << bytes(kOkReply) << QByteArray("Benutzer: OK") << true;
    QTest::newRow("Yes to all is offered and answered")
        << UserDialogs::Answer::YesToAll << true << bytes(kOkReply)
        << QByteArray("Benutzer: OK + alle folgenden") << true;
    QTest::newRow("Cancel keeps the balance") << UserDialogs::Answer::Cancel << true << bytes(kCancelReply)
                                              << QByteArray("Benutzer: CANCEL") << false;
    // None stands for a dialog that went away without a button: neither OK nor CANCEL is sent, and
    // the balance stays at 725.
    QTest::newRow("no button gives no reply")
        << UserDialogs::Answer::None << false << QByteArray() << QByteArray() << false;
  }
  void confirmationAnswers() {
    QFETCH(UserDialogs::Answer, answer);
    QFETCH(bool, alleErlauben);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, logLine);
    QFETCH(bool, costTaken);
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    // The setting alone decides whether Yes to all is offered; the offerYesToAll check below ties
    // the two together.
    bench.settings.AlleErlauben = alleErlauben ? 1 : 0;
    bench.dialogs.Script(ScriptedDialogs::Answering(answer));
    std::unique_ptr<PrintServerCall> call =
        std::make_unique<PrintServerCall>(bench.port, ShowDialogBody(kText, true));
    bool repliedBeforeCost = false;
    // Runs inside the host's refresh. The one for the balance read from the text, 725, is passed
    // over; the one at 575 comes when the cost is taken, and there the reply must already be on
    // its way. For Cancel and None the balance never gets to 575, so the flag stays false, as
    // costTaken demands.
    bench.host.onRefresh = [&] {
      // The event loop is held here: only a reply already sent can reach the peer.
      if (bench.quota.DruckQuota == 575) {
        // Waits for the length only; the content is compared once the call is done.
        repliedBeforeCost = WaitFor([&] { return call->BytesReceived() == kOkReply.size(); });
      }
    };
    QTRY_VERIFY_WITH_TIMEOUT(call->Done(), kLimitMs);
    QCOMPARE(QByteArray::fromStdString(call->Result().bytes), reply);
    QVERIFY(call->Result().closedByPeer);
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(bench.dialogs.shown[0].kind, std::string("confirm"));
    QCOMPARE(bench.dialogs.shown[0].text, kText);
    QCOMPARE(bench.dialogs.shown[0].offerYesToAll, alleErlauben);
    std::vector<std::string> events = ShowDialogEvents(kRead);
    if (costTaken) events.push_back(kCostTaken);
    // The tray menu learns of the mode, to show it and let it be taken back.
    if (costTaken && answer == UserDialogs::Answer::YesToAll) events.emplace_back("YesToAllGiven");
    // The order counts: the balance read, then the cost taken, then the notice of the new mode.
    QCOMPARE(bench.host.events, events);
    QCOMPARE(repliedBeforeCost, costTaken);
    if (!logLine.isEmpty()) QVERIFY(bench.Has(logLine.toStdString()));
    QCOMPARE(bench.CountStartingWith("Benutzer: "), logLine.isEmpty() ? 0 : 1);
    // A plain Yes must leave the mode off, otherwise the next job would be paid for without a
    // question.
    QCOMPARE(bench.dispatcher->AlleFolgendenOK, answer == UserDialogs::Answer::YesToAll);
  }

  void yesToAllAnswersLaterConfirmationsAtOnce() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    bench.settings.AlleErlauben = 1;
    // One answer for two calls: the later call has to be answered without a dialog, which the
    // counts of shown and unscripted dialogs confirm.
    bench.dialogs.Script(ScriptedDialogs::Answering(UserDialogs::Answer::YesToAll));
    PrintServerCall first(bench.port, ShowDialogBody(kText, true));
    QTRY_VERIFY_WITH_TIMEOUT(first.Done(), kLimitMs);
    QCOMPARE(first.Result().bytes, kOkReply);
    // No balance is given here, so the cost comes off what the first job left: 575 - 40 = 535.
    const std::string second = "Ihr Druckauftrag umfasst 1 Seite und wird 0,40 Guthabeneinheiten kosten.";
    PrintServerCall later(bench.port, ShowDialogBody(second, true));
    QTRY_VERIFY_WITH_TIMEOUT(later.Done(), kLimitMs);
    QCOMPARE(later.Result().bytes, kOkReply);
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(bench.dialogs.bringToFront, 1);
    QCOMPARE(bench.dialogs.unscripted, 0);
    // The second text names only its cost, 0,40.
    std::vector<std::string> events = ShowDialogEvents(kRead);
    events.push_back(kCostTaken);
    events.emplace_back("YesToAllGiven");
    // An automatic Yes skips only the dialog. The first-message step, the refresh and the cost
    // taken happen as for a call that was asked.
    for (const std::string& e : ShowDialogEvents(kCostTaken)) events.push_back(e);
    events.push_back(FakeHost::Refreshed(535));
    QCOMPARE(bench.host.events, events);
    QVERIFY(bench.Has("Benutzer: OK + alle folgenden"));
    QVERIFY(bench.Has("Benutzer: OK"));

    // Taken back (the tray menu's entry): the next job asks again.
    bench.dispatcher->AlleFolgendenOK = false;
    // Queued only now, so that the later call above could not have used it up.
    bench.dialogs.Script(ScriptedDialogs::Answering(UserDialogs::Answer::Cancel));
    PrintServerCall asked(bench.port, ShowDialogBody(second, true));
    QTRY_VERIFY_WITH_TIMEOUT(asked.Done(), kLimitMs);
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{2});
    QVERIFY(bench.Has("Benutzer: CANCEL"));
  }

  // The three lists of the request run in parallel: label, name and preset value of one entry
  // share an index. Typed values and reply members go by the name, while the dialog shows the
  // label.
  void askDatasRepliesWithTheTypedValues() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    // Holds characters that are markup in XML. They travel as Base64, so the reply needs no
    // escaping.
    const std::string password = "g3heim&<Wort>";
    bench.dialogs.Script(ScriptedDialogs::Typing({{"username", "anna"}, {"password", password}}));
    PrintServerCall call(bench.port,
                         AskDatasBody({"Benutzer:", "Kennwort:"}, {"username", "password"}, {"", ""}));
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLimitMs);
    // Spelled out byte by byte, because the blanks are uneven: one follows the isValid member, but
    // none stands between the later members or before the end of the struct. The members keep the
    // order of the request.
    const std::string body =
        "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value> <struct>"
        "<member> <name>isValid</name> <value><boolean>1</boolean></value></member> "
        "<member> <name>username</name> <value> <base64>" +
        Base64("anna") +
        "</base64> </value> </member>"
        "<member> <name>password</name> <value> <base64>" +
        Base64(password) +
        "</base64> </value> </member></struct> </value> </param> </params> </methodResponse>";
    QCOMPARE(call.Result().bytes, HttpReply(body));
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(bench.dialogs.shown[0].kind, std::string("ask"));
    // The recorded text of a data-entry dialog is its labels joined by a bar.
    QCOMPARE(bench.dialogs.shown[0].text, std::string("Benutzer:|Kennwort:"));
    QCOMPARE(bench.dialogs.bringToFront, 1);
    const std::vector<std::string> steps = {"... Starte Application.Restore ...",
                                            "... Starte AskForm.ShowModal ...",
                                            "... Beende AskForm.ShowModal ..."};
    // Each search starts at the previous hit, so the steps must come in this order, though other
    // lines may stand between them.
    auto at = bench.lines.begin();
    for (const std::string& step : steps) {
      at = std::find(at, bench.lines.end(), step);
      QVERIFY2(at != bench.lines.end(), step.c_str());
    }
    // What was typed must not get into the log, neither as it is nor in the encoded form that the
    // reply carries.
    QVERIFY(!bench.AnyContains(password));
    QVERIFY(!bench.AnyContains(Base64(password)));
    // Data entry has no amounts: neither the first-message step nor a refresh belongs to it.
    QVERIFY(bench.host.events.empty());
  }

  void replyLargerThanTheSocketTakesAtOnceArrivesWhole() {
    // The fixture's short limit on taking a reply is no measure here: it would cut the reply off.
    DispatcherFixture bench{std::chrono::milliseconds(kLongLimitMs)};
    QVERIFY(bench.listening);
    // Far beyond what the kernel takes in one send: the rest must follow as the peer reads.
    const std::string typed(24 * 1024 * 1024, 'x');
    // Base64 turns every 3 bytes into 4, so these 24 MiB make 32 MiB of reply before the envelope
    // is added.
    bench.dialogs.Script(ScriptedDialogs::Typing({{"note", typed}}));
    CallOptions options;
    // The peer has a time limit of its own, which must be as long as the fixture's or it would
    // give up first.
    options.replyTimeout = std::chrono::milliseconds(kLongLimitMs);
    PrintServerCall call(bench.port, AskDatasBody({"Notiz:"}, {"note"}, {""}), options);
    QTRY_VERIFY_WITH_TIMEOUT(call.Done(), kLongLimitMs);
    const std::string body =
        "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value> <struct>"
        "<member> <name>isValid</name> <value><boolean>1</boolean></value></member> "
        "<member> <name>note</name> <value> <base64>" +
        Base64(typed) + "</base64> </value> </member></struct> </value> </param> </params> </methodResponse>";
    QVERIFY(call.Result().bytes == HttpReply(body));
  }

  void callsWaitForTheOpenDialogInArrivalOrder() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    std::unique_ptr<PrintServerCall> second;
    std::unique_ptr<PrintServerCall> third;
    const std::string secondText = "Zweiter Auftrag";
    // The calls are started one after the other: the third only once the second is counted as
    // waiting. That fixes the order of arrival, which two calls started together would leave open.
    // The dialog closes when both wait.
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::Yes, [&] {
      if (!second) {
        second = std::make_unique<PrintServerCall>(bench.port, ShowDialogBody(secondText, true));
      }
      if (!third && bench.dispatcher->WaitingCalls() == 1) {
        third = std::make_unique<PrintServerCall>(bench.port,
                                                  AskDatasBody({"Name:"}, {"username"}, {"vorbelegt"}));
      }
      return bench.dispatcher->WaitingCalls() == 2;
    }));
    // Scripts are used in the order in which dialogs open, so this Cancel belongs to the second
    // call and the empty typing to the third.
    bench.dialogs.Script(ScriptedDialogs::Answering(UserDialogs::Answer::Cancel));
    bench.dialogs.Script(ScriptedDialogs::Typing({}));
    PrintServerCall first(bench.port, ShowDialogBody(kText, true));
    QTRY_VERIFY_WITH_TIMEOUT(first.Done() && second && second->Done() && third && third->Done(), kLimitMs);
    QCOMPARE(first.Result().bytes, kOkReply);
    QCOMPARE(second->Result().bytes, kCancelReply);
    // Nothing was typed, so the entry comes back with its preset value.
    QVERIFY(third->Result().bytes.find(Base64("vorbelegt")) != std::string::npos);
    QCOMPARE(bench.dialogs.mostOpenAtOnce, 1);
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{3});
    QCOMPARE(bench.dialogs.shown[0].text, kText);
    QCOMPARE(bench.dialogs.shown[1].text, secondText);
    QCOMPARE(bench.dialogs.shown[2].text, std::string("Name:"));
    // The second text names no balance: the windows show the one left by the first.
    std::vector<std::string> events = ShowDialogEvents(kRead);
    events.push_back(kCostTaken);
    // The second call adds only its opening pair, since Cancel takes no cost, and the third adds
    // nothing.
    for (const std::string& e : ShowDialogEvents(kCostTaken)) events.push_back(e);
    QCOMPARE(bench.host.events, events);
  }

  void nopIsAnsweredWhileADialogIsOpen() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    std::unique_ptr<PrintServerCall> nop;
    // The dialog closes only after the nop has its answer. If a nop had to queue behind the
    // dialog, each would wait for the other and the case would fail.
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::None, [&] {
      if (!nop) nop = std::make_unique<PrintServerCall>(bench.port, NopBody());
      return nop->Done();
    }));
    PrintServerCall message(bench.port, ShowDialogBody(kText, false));
    QTRY_VERIFY_WITH_TIMEOUT(message.Done(), kLimitMs);
    QCOMPARE(nop->Result().bytes, kNopReply);
    QCOMPARE(message.Result().bytes, kOkReply);
    QCOMPARE(bench.dialogs.overran, 0);
  }

  void waitingCallWhosePeerHasGoneIsDropped() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    std::unique_ptr<PrintServerCall> gone;
    bool hungUp = false;
    // Goes in stages: start the second call, wait until it is queued, reset it, then wait for the
    // line of its disconnect. The first peer is still connected all the while, so that line can
    // only come from the second.
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::Yes, [&] {
      if (!gone) gone = std::make_unique<PrintServerCall>(bench.port, ShowDialogBody("weg", true));
      if (!hungUp && bench.dispatcher->WaitingCalls() == 1) {
        gone->Reset();
        hungUp = true;
      }
      return hungUp && bench.Has("TCP disconnect");
    }));
    PrintServerCall first(bench.port, ShowDialogBody(kText, true));
    QTRY_VERIFY_WITH_TIMEOUT(first.Done(), kLimitMs);
    QCOMPARE(first.Result().bytes, kOkReply);
    QVERIFY(!gone->Result().Answered());
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    // No script is left for a second dialog, so opening one for the lost call would count here.
    QCOMPARE(bench.dialogs.unscripted, 0);
    QCOMPARE(bench.dispatcher->WaitingCalls(), std::size_t{0});
    std::vector<std::string> events = ShowDialogEvents(kRead);
    events.push_back(kCostTaken);
    QCOMPARE(bench.host.events, events);
  }

  void callsBeingServedKeepTheirSlotsAtTheLimit() {
    // The longer limit leaves time to fill every slot and to work through the whole queue of
    // dialogs.
    DispatcherFixture bench(std::chrono::milliseconds(20000));
    QVERIFY(bench.listening);
    std::vector<std::unique_ptr<PrintServerCall>> waiting;
    std::unique_ptr<PrintServerCall> beyond;
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::Yes, [&] {
      // The first call holds one slot and the waiting ones take the rest: with a limit of 4, three
      // would wait. The call beyond the limit starts only when all of them are queued, so it
      // cannot take a slot from one of them.
      while (waiting.size() + 1 < TcpListener::kMaxConnections) {
        waiting.push_back(std::make_unique<PrintServerCall>(bench.port, ShowDialogBody("wartet", true)));
      }
      if (!beyond && bench.dispatcher->WaitingCalls() == waiting.size()) {
        beyond = std::make_unique<PrintServerCall>(bench.port, NopBody());
      }
      return beyond && beyond->Done();
    }));
    // Counts from 1 because the first call has its script already; this leaves one Cancel for each
    // waiting call.
    for (int i = 1; i < TcpListener::kMaxConnections; ++i) {
      bench.dialogs.Script(ScriptedDialogs::Answering(UserDialogs::Answer::Cancel));
    }
    PrintServerCall first(bench.port, ShowDialogBody(kText, true));
    // The last waiting call is no longer waiting once its dialog shows: its answer comes after.
    QTRY_VERIFY_WITH_TIMEOUT(
        first.Done() && std::ranges::all_of(waiting, [](const auto& call) { return call->Done(); }),
        kLimitMs);
    QCOMPARE(bench.dispatcher->WaitingCalls(), std::size_t{0});
    QCOMPARE(first.Result().bytes, kOkReply);
    for (const auto& call : waiting) QCOMPARE(call->Result().bytes, kCancelReply);
    // The surplus connection is closed without a reply, although a nop would otherwise be answered
    // during a dialog. No call already being served gives way to it.
    QVERIFY(beyond->Result().closedByPeer);
    QVERIFY(!beyond->Result().Answered());
    QCOMPARE(bench.CountStartingWith("TCP-Fehler (192.0.2.1): accept: [10024] Too many open connections"), 1);
    QCOMPARE(bench.dialogs.overran, 0);
  }

  void bytesAfterADecodedCallAreDroppedUnlogged() {
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    std::unique_ptr<PrintServerCall> call;
    QElapsedTimer sinceSent;
    int receivedLines = 0;
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::Yes, [&] {
      // Its dialog is open: the call is decoded, and what follows comes after it.
      call->SendAfterRequest();
      if (!sinceSent.isValid()) receivedLines = bench.CountStartingWith("Received: ");
      // Starts after the count above has been taken in the same poll. From then on receivedLines
      // is frozen, and the remaining 300 ms are there for a further line to show itself.
      if (!sinceSent.isValid() && call->Sent()) sinceSent.start();
      return sinceSent.isValid() && sinceSent.elapsed() > 300;
    }));
    CallOptions options;
    options.afterRequest = std::string(1024 * 1024, 'x');
    call = std::make_unique<PrintServerCall>(bench.port, ShowDialogBody(kText, true), options);
    QTRY_VERIFY_WITH_TIMEOUT(call->Done(), kLimitMs);
    QCOMPARE(call->Result().bytes, kOkReply);
    // The extra bytes may add neither a line of their own nor an error line of the message
    // parsing.
    QCOMPARE(bench.CountStartingWith("Received: "), receivedLines);
    QCOMPARE(bench.CountStartingWith("Fehler: "), 0);
    QCOMPARE(bench.CountStartingWith("Datenfehler"), 0);
  }

  void peerThatLeavesWhileItsDialogIsOpen_data() {
    QTest::addColumn<int>("leaves");  // how the peer leaves while it waits for the answer
    QTest::addColumn<UserDialogs::Answer>("answer");
    QTest::addColumn<bool>("answered");
    // The test function compares with the bare numbers 0, 1 and 2, so both places have to change
    // together.
    constexpr int kResets = 0;
    constexpr int kCloses = 1;
    constexpr int kHalfCloses = 2;  // shuts down its sending side and reads on
    QTest::newRow("a reset peer gets nothing and costs nothing")
        << kResets << UserDialogs::Answer::Yes << false;
    QTest::newRow("a reset peer's Yes to all changes no more than its Yes")
        << kResets << UserDialogs::Answer::YesToAll << false;
    QTest::newRow("a peer that closed gets nothing and costs nothing")
        << kCloses << UserDialogs::Answer::Yes << false;
    QTest::newRow("a closed peer's Yes to all changes no more than its Yes")
        << kCloses << UserDialogs::Answer::YesToAll << false;
    QTest::newRow("a half-closed peer still gets its answer")
        << kHalfCloses << UserDialogs::Answer::Yes << true;
    QTest::newRow("a half-closed peer's Yes to all holds")
        << kHalfCloses << UserDialogs::Answer::YesToAll << true;
  }
  void peerThatLeavesWhileItsDialogIsOpen() {
    QFETCH(int, leaves);
    QFETCH(UserDialogs::Answer, answer);
    QFETCH(bool, answered);
    if (leaves == 2 && UnderWine()) QSKIP(kWineNamesNoHalfClosedPeer);
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    bench.settings.AlleErlauben = 1;
    std::unique_ptr<PrintServerCall> call;
    QElapsedTimer sinceSent;
    // The peer leaves while the dialog is open, and the user answers only afterwards. A reset is
    // awaited through its log line; the other two ways of leaving get 500 ms to be noticed.
    bench.dialogs.Script(ScriptedDialogs::Held(answer, [&] {
      if (leaves == 0) {
        call->Reset();
        return bench.Has("TCP disconnect");
      }
      // HangUp is repeated at each poll. A peer that closed is finished at once, so Done marks the
      // moment; a half-closed one goes on reading until it is answered, so Done would never come
      // while the dialog is open and Sent is used instead.
      if (leaves == 1) call->HangUp();
      // Well past the moment at which the peer's end has been read.
      if (!sinceSent.isValid() && (leaves == 1 ? call->Done() : call->Sent())) sinceSent.start();
      return sinceSent.isValid() && sinceSent.elapsed() > 500;
    }));
    CallOptions options;
    options.halfClose = leaves == 2;
    call = std::make_unique<PrintServerCall>(bench.port, ShowDialogBody(kText, true), options);
    // A peer that has left is done long before the user answers, so the wait also needs the line
    // of the answer. The prefix matches "Benutzer: OK + alle folgenden" too, so it serves both
    // answers.
    QTRY_VERIFY_WITH_TIMEOUT(call->Done() && bench.CountStartingWith("Benutzer: OK") == 1, kLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(bench.Has("TCP disconnect"), kLimitMs);
    QCOMPARE(call->Result().bytes, answered ? kOkReply : std::string());
    std::vector<std::string> events = ShowDialogEvents(kRead);
    if (answered) events.push_back(kCostTaken);
    if (answered && answer == UserDialogs::Answer::YesToAll) events.emplace_back("YesToAllGiven");
    QCOMPARE(bench.host.events, events);
    // Yes to all given to a call that could not be answered does not switch the mode on.
    QCOMPARE(bench.dispatcher->AlleFolgendenOK, answered && answer == UserDialogs::Answer::YesToAll);
    // An answer that could not be delivered leaves exactly one line, which tells why no cost was
    // taken.
    QCOMPARE(bench.CountStartingWith("Die Antwort hat den Druckserver nicht erreicht"), answered ? 0 : 1);
    QCOMPARE(bench.dialogs.overran, 0);
    // Still serving.
    PrintServerCall next(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(next.Done(), kLimitMs);
    QCOMPARE(next.Result().bytes, kNopReply);
  }

  void waitingCallsWhosePeersHaveEndedMakeRoom_data() {
    QTest::addColumn<bool>("halfClose");  // else the peer closes
    QTest::newRow("peers that closed") << false;
    QTest::newRow("peers that only shut their sending side") << true;
  }
  // A half-closed peer counts as gone while its call is still waiting, unlike one whose dialog is
  // already open, which still gets its answer. Both kinds of ended call must give their slots back
  // before the first dialog closes.
  void waitingCallsWhosePeersHaveEndedMakeRoom() {
    QFETCH(bool, halfClose);
    if (halfClose && UnderWine()) QSKIP(kWineNamesNoHalfClosedPeer);
    DispatcherFixture bench(std::chrono::milliseconds(20000));
    QVERIFY(bench.listening);
    std::vector<std::unique_ptr<PrintServerCall>> ended;
    std::unique_ptr<PrintServerCall> beyond;
    bool hungUp = false;
    CallOptions options;
    options.halfClose = halfClose;
    // The first dialog stays open while every other slot fills with calls that then end.
    bench.dialogs.Script(ScriptedDialogs::Held(UserDialogs::Answer::Yes, [&] {
      while (ended.size() + 1 < TcpListener::kMaxConnections) {
        ended.push_back(std::make_unique<PrintServerCall>(bench.port, ShowDialogBody("weg", true), options));
      }
      // They end once the program has their calls (the first's too): one that ended before its
      // accept would be refused as a peer of no known owner instead.
      if (!hungUp) {
        // One line is due for each queued call and one for the first: with three queued, four are
        // needed, so three or fewer still means waiting.
        if (static_cast<std::size_t>(bench.CountStartingWith("Befehl erkannt: showDialog")) <= ended.size())
          return false;
        for (const auto& call : ended) call->HangUp();
        hungUp = true;
      }
      if (!beyond) {
        for (const auto& call : ended) {
          if (!call->Done()) return false;
        }
        // At the limit, unless the ended calls have made room.
        beyond = std::make_unique<PrintServerCall>(bench.port, NopBody());
      }
      // A refused call is done as well, so this ends the dialog either way; the comparison of the
      // reply below tells whether there was room.
      return beyond->Done();
    }));
    PrintServerCall first(bench.port, ShowDialogBody(kText, true));
    QTRY_VERIFY_WITH_TIMEOUT(first.Done(), kLimitMs);
    QCOMPARE(first.Result().bytes, kOkReply);
    QCOMPARE(beyond->Result().bytes, kNopReply);
    for (const auto& call : ended) QVERIFY(!call->Result().Answered());
    // None of their dialogs was shown, and each left one line.
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(bench.dialogs.unscripted, 0);
    // One line for each slot except the first call's, whose peer stays to the end.
    QCOMPARE(bench.CountStartingWith("Der Druckserver hat die Verbindung beendet"),
             TcpListener::kMaxConnections - 1);
    QCOMPARE(bench.CountStartingWith("TCP-Fehler"), 0);
    QCOMPARE(bench.dispatcher->WaitingCalls(), std::size_t{0});
  }

  void shutdownWhileADialogIsOpen_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("byQuitCall");
    QTest::addColumn<bool>("destroy");
    const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    QTest::newRow("message box, quitApplication on another connection")
        << bytes(ShowDialogBody(kText, false)) << true << false;
    QTest::newRow("confirmation, shut-down from the program")
        << bytes(ShowDialogBody(kText, true)) << false << false;
    QTest::newRow("data entry, dispatcher destroyed")
        << bytes(AskDatasBody({"Kennwort:"}, {"password"}, {""})) << false << true;
  }
  // Ends the program's side with one call on screen and one in the queue. Neither may be answered
  // or charged, whichever kind of dialog is open and whichever way the end comes.
  void shutdownWhileADialogIsOpen() {
    QFETCH(QByteArray, body);
    QFETCH(bool, byQuitCall);
    QFETCH(bool, destroy);
    DispatcherFixture bench;
    QVERIFY(bench.listening);
    // Connects the host's close request, which the quitApplication call brings about, with the
    // dispatcher's shut-down.
    bench.host.onClose = [&] { bench.dispatcher->Shutdown(); };
    std::unique_ptr<PrintServerCall> waiting;
    std::unique_ptr<PrintServerCall> quit;
    bool ended = false;
    // The same script serves all three kinds of dialog, because its values are never reported: the
    // poll below keeps returning false.
    bench.dialogs.Script(ScriptedDialogs::Typing({{"password", "geheim"}}, [&] {
      if (!waiting) waiting = std::make_unique<PrintServerCall>(bench.port, ShowDialogBody("2", true));
      // Waits until the second call is queued, so that the shut-down meets both states. The flag
      // lets it happen once, although the poll goes on.
      if (!ended && bench.dispatcher->WaitingCalls() == 1) {
        ended = true;
        if (byQuitCall) {
          quit = std::make_unique<PrintServerCall>(bench.port, QuitApplicationBody());
        } else {
          // Posted to the event loop, so the shut-down runs after this poll has returned and not
          // from inside the script of the dialog it closes.
          QTimer::singleShot(0, [&] {
            if (destroy) {
              // No Shutdown comes first: destroying the dispatcher must by itself end both calls.
              bench.dispatcher.reset();
            } else {
              bench.dispatcher->Shutdown();
            }
          });
        }
      }
      return false;  // only the shut-down closes it
    }));
    PrintServerCall open(bench.port, body.toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(open.Done() && waiting && waiting->Done(), kLimitMs);
    QVERIFY(!open.Result().Answered());
    QVERIFY(open.Result().closedByPeer);
    QVERIFY(!waiting->Result().Answered());
    // Only the first row makes this call. Its reply has to get out although the call itself ends
    // the service.
    if (quit) QCOMPARE(quit->Result().bytes, kNopReply);
    QCOMPARE(bench.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(bench.dialogs.overran, 0);
    // The balance read may have been shown before the end; only the refresh after a cost is ruled
    // out.
    for (const std::string& e : bench.host.events) QVERIFY2(e != kCostTaken, e.c_str());
    PrintServerCall after(bench.port, NopBody());
    QTRY_VERIFY_WITH_TIMEOUT(after.Done(), kLimitMs);
    // The port no longer listens, so the attempt finishes without ever being connected.
    QVERIFY(!after.Result().connected);
  }
};

}  // namespace qm::test

// Runs on a QCoreApplication: sockets and timers need its event loop, while the scripted dialogs
// need no window system. The moc output is included below because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(qm::test::TestDialogs)
#include "test_dialogs.moc"
