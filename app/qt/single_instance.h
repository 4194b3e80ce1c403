#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qm {

// One program per user session. The first copy holds a lock in the session's runtime folder
// and listens on a local socket beside it; a later copy, started from the menu while the
// autostarted one runs, asks that one to show its balance box and ends;
// `quotamelder --status` asks it for its status, and `quotamelder --quit` (the installer,
// before it replaces or removes the program) asks it to end. The lock of a copy that crashed
// counts for nothing, and its socket is replaced.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Start { First, Second, Failed };
  enum class Quit { Ended, NoneRuns, StillRuns };

  // folder: the session's runtime folder (see SessionRuntimeFolder).
  explicit SingleInstance(const QString& folder, QObject* parent = nullptr);

  // First: this copy runs and from then on takes the requests of later ones. Second: another
  // copy runs. Failed: the lock cannot be taken (see LockError); the program must not run
  // unguarded then.
  Start BecomeFirst();
  [[nodiscard]] QString LockError() const;
  // A later copy: asks the running one to show its balance box. False when it did not answer
  // that it has taken the request.
  bool AskFirstToShowBalance();
  // The running copy's status reply; nothing when no copy listens on the socket, an empty
  // text when one took the request but gave no status.
  std::optional<std::string> AskFirstForStatus();
  // Asks the running copy to end as "Beenden" ends it, and waits until it has, within limit.
  // StillRuns: it did not end in time, or it does not take the request (an older version).
  Quit AskFirstToQuit(std::chrono::milliseconds limit);

  [[nodiscard]] const QString& SocketPath() const { return socketPath_; }

  // Once the program is ready: show is called on the GUI thread for each request, at once for
  // one that came before.
  void OnShowRequested(std::function<void()> show) { show_.Set(std::move(show)); }
  // The same for each request to end.
  void OnQuitRequested(std::function<void()> quit) { quit_.Set(std::move(quit)); }
  // Called on the GUI thread, from the event loop, for each status request.
  std::function<std::string()> statusReply;

 private:
  // What a request does once the program is ready; one that came before runs then.
  class Handler {
   public:
    void Set(std::function<void()> run);
    void Request();

   private:
    std::function<void()> run_;
    bool pending_ = false;
  };

  void OnConnection();

  Handler show_;
  Handler quit_;

  QString socketPath_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace qm
