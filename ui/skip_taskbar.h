#pragma once

class QWidget;

namespace qm {

// Keeps the window out of the task bar and the pager. Call it while the window is being
// shown (from showEvent), before the window system maps it: the window manager reads these
// states at mapping. Does nothing where the window system is not X11.
void SkipTaskbarAndPager(QWidget& window);

}  // namespace qm
