#pragma once

#include <QRect>
#include <QString>

class QMessageBox;

namespace qm {

// The available area of the screen where a box opens: the one with the mouse pointer, as Qt
// places boxes.
QRect BoxArea();

// Whether the box can show the text as its label, at the width it wraps text to, and still
// fit the screen with its buttons. Texts longer than a screen could hold are not measured.
bool FitsInABox(const QMessageBox& box, const QString& text);

// Shows the text in a read-only view that scrolls, in the place of the box's label, with the
// box as high as the screen allows. Set after the box's icon, which lays the box out anew.
void ShowScrolling(QMessageBox& box, const QString& text);

// The text with every line longer than maxLine broken, at its last blank within the limit where
// there is one: Qt lays a line out whole, and a line of a megabyte takes it minutes.
QString WithShortLines(const QString& text, qsizetype maxLine);

}  // namespace qm
