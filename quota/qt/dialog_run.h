#pragma once

class QDialog;

namespace qm {

// Shows the dialog in front of the other windows without blocking any of them, so that the
// tray menu and the program's other windows stay usable while it is open. Returns at once.
void ShowInFront(QDialog& dialog);

// ShowInFront, then waits in a nested event loop until the dialog is finished: answered,
// closed, or ended by shut-down. Returns the dialog's result.
int WaitForDialog(QDialog& dialog);

}  // namespace qm
