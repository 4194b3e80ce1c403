#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace qm {

// One program per user session. The first copy holds a lock in the session's runtime folder
// and listens on a local socket beside it; a later copy, started from the menu while the
// autostarted one runs, asks that one to show its balance box and ends, and
// `quotamelder --status` asks it for its status. The lock of a copy that crashed counts for
// nothing, and its socket is replaced.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Start { First, Second, Failed };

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

  [[nodiscard]] const QString& SocketPath() const { return socketPath_; }

  // Once the program is ready: show is called on the GUI thread for each request, at once for
  // one that came before.
  void OnShowRequested(std::function<void()> show);
  // Called on the GUI thread, from the event loop, for each status request.
  std::function<std::string()> statusReply;

 private:
  void OnConnection();

  std::function<void()> onShowRequested_;
  bool showRequested_ = false;

  QString socketPath_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace qm
