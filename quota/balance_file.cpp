#include "quota/balance_file.h"

#include "base/text.h"
#include "base/text_file.h"

namespace qm {

BalanceFileOutcome ReadBalanceFile(const std::string& path, QuotaTracker& tracker) {
  if (path.empty()) return {};
  const TextFile file = ReadTextLines(path);
  switch (file.status) {
    case TextFileStatus::Missing:
      return {false, "Fehler: Die Balance-Datei \r\n" + path + "\r\nexistiert nicht!"};
    case TextFileStatus::Unreadable:
      // A file that is there but cannot be read: said plainly instead of claiming that nothing is there.
      return {false, "Fehler: Die Balance-Datei \r\n" + path + "\r\nkann nicht gelesen werden!"};
    case TextFileStatus::Ok:
      break;
  }
  if (tracker.ParseBalanceText(file.text)) return {true, {}};
  if (Trim(file.text).empty()) return {false, "Warnung: Die Balance-Datei ist leer."};
  return {false, "Warnung: Die Balance-Datei hat nicht das erwartete Format."};
}

}  // namespace qm
