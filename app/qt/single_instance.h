#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

namespace qm {

// One program per user session. The first copy holds a lock in the session's runtime folder
// (XDG_RUNTIME_DIR) and listens on a local socket beside it; a later copy, started from the
// menu while the autostarted one runs, asks that one to show its balance box and ends. The
// lock of a copy that crashed counts for nothing, and its socket is replaced.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QObject* parent = nullptr);

  // True for the first copy, which from then on takes the requests of later ones; also true
  // when the runtime folder cannot be used, so that the program still runs.
  bool BecomeFirst();
  // A later copy: asks the running one to show its balance box. False when it did not answer
  // that it has taken the request.
  bool AskFirstToShowBalance();

  // Once the program is ready: show is called on the GUI thread for each request, at once for
  // one that came before.
  void OnShowRequested(std::function<void()> show);

 private:
  void OnConnection();

  std::function<void()> onShowRequested_;
  bool showRequested_ = false;

  QString socketPath_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace qm
