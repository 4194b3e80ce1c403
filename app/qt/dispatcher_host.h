#pragma once

namespace qm {

// What the dispatcher needs of the main window itself; the balance it keeps with the quota tracker.
class DispatcherHost {
 public:
  virtual ~DispatcherHost() = default;
  // "showDialog" step 1: DesktopInfo 2 shows the desktop window at the first message, with
  // the check mark of its menu entry.
  virtual void FirstShowDialog() = 0;
  // "quitApplication": close the main window, which ends the program.
  virtual void CloseMainWindow() = 0;
  // A Yes to all has reached the print server: later confirmations go without a dialog until
  // the program ends or the user takes it back (AlleFolgendenOK set false again).
  virtual void YesToAllGiven() = 0;
};

}  // namespace qm
