/*
 * Shows the about text in a named plain box that is reused while open.
 */
#include "ui/show_about.h"

#include "quota/about_text.h"
#include "ui/message_box.h"

namespace qm {

void ShowAbout() { OpenPlainMessage(QStringLiteral("ShowAbout"), AboutText(), Lines::Whole); }

}  // namespace qm
