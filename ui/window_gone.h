#pragma once

class QWidget;

namespace qm {

// Closes the window like its close box once the window system has destroyed it behind the
// program's back (another program destroying it, a crashing window manager), and lets it be
// shown again afterwards. Call it before each show; a window is watched until it is deleted.
// Does nothing where the window system is not X11.
void CloseWhenWindowGone(QWidget& window);

}  // namespace qm
