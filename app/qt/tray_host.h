#pragma once

namespace qm {

// Whether a tray is there to take the icons: an XEmbed tray on the X screen or a
// StatusNotifier host on the session bus. Asked without Qt's tray code, because Qt decides
// once, when its first tray icon is made, whether to speak StatusNotifier, and never again:
// a host that appears after that would never be used.
bool TrayPresent();

}  // namespace qm
