/*
 * Looks for a tray in two places and keeps no answer between calls. The X side takes the screen
 * from DISPLAY, builds the name of that screen's tray selection and asks the X server who owns it.
 * Only when this finds no owner is the session bus asked, first for the watcher and then for its
 * host property. A step that fails on either side counts as no tray there.
 */
#include <xcb/xcb.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "app/qt/tray_host.h"

namespace qm {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kBusLimitMs = 1000;

bool StatusNotifierHostPresent() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcher)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
  // Blocks the caller, but for one second at most: a timeout or an error reply is not valid and
  // reads as no host.
  const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, kBusLimitMs);
  return reply.isValid() && reply.value().variant().toBool();
}

// The screen number of DISPLAY, ":1.2" giving 2: the tray's selection is per screen.
QByteArray ScreenNumber() {
  const QByteArray display = qgetenv("DISPLAY");
  const qsizetype colon = display.lastIndexOf(':');
  // The search starts at the colon, so dots in a host name do not count: "pc.lan:0.1" gives "1",
  // while ":0" has no dot after it and gives "0".
  const qsizetype dot = display.indexOf('.', colon);
  return colon >= 0 && dot > colon ? display.mid(dot + 1) : QByteArrayLiteral("0");
}

bool XEmbedTrayPresent() {
  // Only on the X11 platform itself: the offscreen one answers for X11 without a connection.
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || QGuiApplication::platformName() != QStringLiteral("xcb")) return false;
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return false;
  const QByteArray name = "_NET_SYSTEM_TRAY_S" + ScreenNumber();
  // With 0 the server makes an atom it does not know yet, so a missing tray shows below as a
  // selection without an owner.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
                            nullptr),
      &std::free);
  if (!atom) return false;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
      &std::free);
  return owner && owner->owner != XCB_NONE;
}

}  // namespace

bool TrayPresent() { return XEmbedTrayPresent() || StatusNotifierHostPresent(); }

}  // namespace qm
