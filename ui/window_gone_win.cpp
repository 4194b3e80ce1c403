#include "ui/window_gone.h"

namespace qm {

// Only the thread that made a window can destroy it on Windows: no other program takes one
// of ours away behind our back, and Qt hears of every destruction of its own.
void CloseWhenWindowGone(QWidget&) {}

}  // namespace qm
