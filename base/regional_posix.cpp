// The operating system's locale data and local time: the only POSIX calls of the log.
#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "base/regional.h"

namespace qm {

RegionalSettings ReadRegionalSettings() {
  RegionalSettings regional;
  // The empty name takes the locale from the environment. newlocale leaves the process's own
  // locale alone and fails when the named one is not installed; "C" then steps in.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr))
    loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return regional;
  const char decimal = SingleByteSeparator(nl_langinfo_l(RADIXCHAR, loc), '.');
  // A number needs some decimal separator, so an empty or multi-byte one becomes a point; the
  // thousand separator may be missing.
  regional.DecimalSeparator = decimal == '\0' ? '.' : decimal;
  regional.ThousandSeparator = SingleByteSeparator(nl_langinfo_l(THOUSEP, loc), '\0');
  if (const char* date = nl_langinfo_l(D_FMT, loc); date != nullptr && *date != '\0')
    regional.ShortDateFormat = date;
  if (const char* time = nl_langinfo_l(T_FMT, loc); time != nullptr && *time != '\0')
    regional.LongTimeFormat = time;
  // The texts belong to loc, so it is freed only after they are copied.
  freelocale(loc);
  return regional;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace qm
