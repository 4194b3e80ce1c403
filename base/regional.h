#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace qm {

// The workstation's regional number, date and time forms, read once at start-up and
// passed by reference from then on, so that tests can inject German or English forms.
struct RegionalSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';  // '\0' when the region has none
  // strftime-like patterns understood by FormatDateTime (%d %e %m %y %Y %H %I %M %S %p %T %r %D %%,
  // and "%-d" for a number without its leading zero).
  std::string ShortDateFormat = "%d.%m.%Y";
  std::string LongTimeFormat = "%H:%M:%S";

  static RegionalSettings German();
  static RegionalSettings English();
};

// Reads the forms from the operating system's locale data (the environment's locale).
RegionalSettings ReadRegionalSettings();

// The local date and time now.
std::tm LocalNow();

// A Windows locale picture ("dd.MM.yyyy", "H:mm:ss", "h:mm:ss tt", quoted text kept) as such
// a pattern. Names of days and months become numbers; an era is left out.
std::string PatternFromWindowsPicture(std::string_view picture);

// One byte of a locale's separator text: none ('\0') for an empty or a multi-byte text (a
// narrow no-break space), fallback when there is no text at all.
char SingleByteSeparator(const char* text, char fallback);

// Formats a broken-down time with one of the patterns above, without the C locale.
std::string FormatDateTime(const std::string& pattern, const std::tm& t);

}  // namespace qm
