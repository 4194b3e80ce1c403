#pragma once

class QDialog;

namespace qm {

// Shows the dialog in front of the other windows without blocking any of them, so that the
// tray menu and the program's other windows stay usable while it is open. Returns at once;
// the dialog's finished signal tells when it has gone.
void ShowInFront(QDialog& dialog);

}  // namespace qm
