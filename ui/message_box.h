#pragma once

#include <QString>
#include <string_view>

class QMessageBox;

namespace qm {

// The title of every box the program opens.
QString ProgramTitle();

// A program text (UTF-8, lines ended by CR LF) as Qt shows it: one LF per line end.
QString DisplayText(std::string_view text);

// The text as the box's plain text; a text too long for the screen scrolls in the box, whose
// buttons stay in reach. Set after the box's icon.
void SetMessageText(QMessageBox& box, std::string_view text);

// Makes the box the plain message box: the text as plain text, one OK button, no icon.
void SetUpPlainMessage(QMessageBox& box, std::string_view text);

// A box of its own, not yet shown: it is deleted once it has finished, and finishes when the
// program ends.
QMessageBox& NewBox();

// Opens the plain message box in front and returns at once; it blocks no other window and
// goes when it is closed or the program ends. While a box of the same name is open, that
// box takes the text and comes to the front instead, so the same box never stands twice.
// Lines::Whole: the program's own text of a few lines, each kept whole (KeepLinesWhole).
enum class Lines { Wrapped, Whole };
void OpenPlainMessage(const QString& name, std::string_view text, Lines lines = Lines::Wrapped);

// Widens the box's text to its longest line, so that no line breaks and leaves a word alone
// below it, as long as the screen has the room; on a narrower screen the box wraps as it will.
// Before the box is shown, which fixes its size.
void KeepLinesWhole(QMessageBox& box);

}  // namespace qm
