#include "ui/masked_text_accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace qm {

namespace {

QAccessible::UpdateHandler previousHandler = nullptr;

void MaskTextEvents(QAccessibleEvent* event);

bool IsMaskedEdit(QObject* object) {
  const auto* edit = qobject_cast<QLineEdit*>(object);
  return edit != nullptr && edit->echoMode() != QLineEdit::Normal;
}

QString Stars(const QString& text) { return {text.size(), QLatin1Char('*')}; }

void HandOn(QAccessibleEvent* event) {
  if (previousHandler) {
    previousHandler(event);
    return;
  }
  // Qt applied a table's model change before it called this handler, and the Linux bridge
  // takes nothing else from the event: passing it through again would apply it twice.
  if (event->type() == QAccessible::TableModelChanged) return;
  // Qt gives an event to the platform only when no handler is installed.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&MaskTextEvents);
}

void HandOnMasked(QAccessibleTextCursorEvent& masked, const QAccessibleTextCursorEvent& original) {
  masked.setCursorPosition(original.cursorPosition());
  HandOn(&masked);
}

// The text event of an insertion or a removal, with stars for its text.
template <typename TextEvent>
void HandOnMasked(const TextEvent& original, QString (TextEvent::*text)() const) {
  TextEvent masked(original.object(), original.changePosition(), Stars((original.*text)()));
  HandOnMasked(masked, original);
}

void MaskTextEvents(QAccessibleEvent* event) {
  if (!IsMaskedEdit(event->object())) {
    HandOn(event);
    return;
  }
  switch (event->type()) {
    case QAccessible::TextInserted:
      HandOnMasked(*static_cast<QAccessibleTextInsertEvent*>(event),
                   &QAccessibleTextInsertEvent::textInserted);
      break;
    case QAccessible::TextRemoved:
      HandOnMasked(*static_cast<QAccessibleTextRemoveEvent*>(event),
                   &QAccessibleTextRemoveEvent::textRemoved);
      break;
    case QAccessible::TextUpdated: {
      const auto& updated = *static_cast<QAccessibleTextUpdateEvent*>(event);
      QAccessibleTextUpdateEvent masked(event->object(), updated.changePosition(),
                                        Stars(updated.textRemoved()), Stars(updated.textInserted()));
      HandOnMasked(masked, updated);
      break;
    }
    default:
      HandOn(event);
  }
}

// The keys typed into a window with a masked edit: those typed right after a Tab into the
// masked edit come while the focus is still on the entry before it, the bridge holding the Tab.
bool InWindowWithMaskedEdit(const QWidget* focus) {
  if (focus == nullptr) return false;
  const QList<QLineEdit*> edits = focus->window()->findChildren<QLineEdit*>();
  return std::any_of(edits.begin(), edits.end(), [](QLineEdit* edit) { return IsMaskedEdit(edit); });
}

bool IsWindowSystemKey(const QEvent& event) {
  return event.spontaneous() && (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease);
}

}  // namespace

MaskedTextApplication::MaskedTextApplication(int& argc, char** argv) : QApplication(argc, argv) {
  previousHandler = QAccessible::installUpdateHandler(&MaskTextEvents);
}

bool MaskedTextApplication::notify(QObject* receiver, QEvent* event) {
  if (!IsWindowSystemKey(*event) || !InWindowWithMaskedEdit(focusWidget()))
    return QApplication::notify(receiver, event);
  // Qt's accessibility bridge reports the keys that come from the window system, each once the
  // bus has answered for it. The same key, sent on as one the program gives itself, goes past
  // the bridge: every key of a window with a masked edit does, so none reaches the bus and none
  // waits while a later one goes ahead.
  return QCoreApplication::sendEvent(receiver, event);
}

}  // namespace qm
