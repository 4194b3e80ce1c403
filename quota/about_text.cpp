/*
 * Assembles the about text afresh on each call from fixed German sentences, the program version
 * and the guide's path.
 */
#include "quota/about_text.h"

#include "base/version.h"
#include "quota/liesmich_path.h"

namespace qm {

std::string AboutText() {
  std::string text = "Quotamelder V ";
  text += ProgVersion;
  text +=
      "\r\n"
      "\r\n"
      "Arbeitet mit dem Druckquotafilter pknotify von CUPS zusammen.\r\n"
      "Die Message-Texte sollten wie im Auslieferungszustand der paedML lauten,\r\n"
      "sonst ist die korrekte Angabe der Druckerquota nicht möglich.\r\n"
      "\r\n"
      "Lesen Sie die beigelegte Datei \"liesmich\"!\r\n"
      "Sie finden sie unter ";
  // Completes the sentence the literal above leaves open, so that literal must keep its trailing
  // space.
  text += LiesmichPfad;
  return text;
}

}  // namespace qm
