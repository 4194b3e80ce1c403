#pragma once

#include <QString>
#include <string_view>

class QMessageBox;

namespace qm {

// The title of every box the program opens.
QString ProgramTitle();

// A program text (UTF-8, lines ended by CR LF) as Qt shows it: one LF per line end.
QString DisplayText(std::string_view text);

// Makes the box the plain message box: the text as plain text, one OK button, no icon.
void SetUpPlainMessage(QMessageBox& box, std::string_view text);

// The plain modal message box; returns when the user has closed it.
void ShowPlainMessage(std::string_view text);

}  // namespace qm
