#include <QDeadlineTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/qt/display_start.h"

namespace {

using namespace std::chrono_literals;

// The toolkit's words as its threads give them, right before it ends the process.
constexpr char kWaylandBroke[] = "The Wayland connection broke. Did the Wayland compositor die?";

template <typename Predicate>
bool BecomesTrueWithin(Predicate predicate, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  while (!predicate()) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace

class TestDisplayLoss : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // On Wayland the toolkit's frame thread and the GUI thread both see the compositor go; each
  // ends the process right after its message. The line is written once, by the GUI thread, and
  // the other thread returns only after it.
  void AnotherThreadThatSeesTheLossFirstEndsNothingBeforeTheGuiThreadsLine() {
    const std::thread::id gui = std::this_thread::get_id();
    std::atomic<int> lines{0};
    std::atomic<bool> writtenOnGui{false};
    qm::WatchDisplayLoss([&] {
      writtenOnGui = std::this_thread::get_id() == gui;
      ++lines;
    });
    QTest::ignoreMessage(QtWarningMsg, kWaylandBroke);
    QTest::ignoreMessage(QtWarningMsg, kWaylandBroke);

    std::atomic<bool> returned{false};
    std::atomic<int> linesWhenReturned{-1};
    std::jthread frameThread([&] {
      qWarning("%s", kWaylandBroke);
      linesWhenReturned = lines.load();
      returned = true;
    });
    // A thread that wrote the line itself, or went on to end the process, did so at once.
    QVERIFY(!BecomesTrueWithin([&] { return returned || lines > 0; }, 300ms));

    qWarning("%s", kWaylandBroke);
    frameThread.join();
    QCOMPARE(lines.load(), 1);
    QVERIFY(writtenOnGui);
    QCOMPARE(linesWhenReturned.load(), 1);
  }
};

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "test_display_loss.moc"
