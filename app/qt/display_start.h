#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace qm {

// On a Wayland session where X is there too, the X11 platform: there the desktop window keeps
// its place and stays on top, which a Wayland compositor leaves to itself. The user's own
// QT_QPA_PLATFORM stands; without X the program runs on Wayland.
void PreferX11OnWayland();

// Spans the creation of the application object: where no display can be opened, the program
// says so in one line and ends with status 1 instead of Qt's abort. Messages Qt gives while
// opening are held back, and passed on once the display is open.
class DisplayStart {
 public:
  DisplayStart();
  ~DisplayStart();
  DisplayStart(const DisplayStart&) = delete;
  DisplayStart& operator=(const DisplayStart&) = delete;

  // The display is open: the held messages go out, and Qt's own handling returns.
  void Opened();

 private:
  bool open_ = false;
};

// Once the display is open, on the GUI thread: onLost runs there when the connection to it
// breaks (the X server or the compositor went, as at logout), right before the toolkit ends the
// process, also when one of the toolkit's other threads saw it first. No window can be used by then.
void WatchDisplayLoss(std::function<void()> onLost);

}  // namespace qm
