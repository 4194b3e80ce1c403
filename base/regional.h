#pragma once

#include <ctime>
#include <string>

namespace qm {

// The workstation's regional number, date and time forms, read once at start-up and
// passed by reference from then on, so that tests can inject German or English forms.
struct RegionalSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';  // '\0' when the region has none
  // strftime-like patterns understood by FormatDateTime (%d %e %m %y %Y %H %I %M %S %p %T %r %D %%).
  std::string ShortDateFormat = "%d.%m.%Y";
  std::string LongTimeFormat = "%H:%M:%S";

  static RegionalSettings German();
  static RegionalSettings English();
};

// Reads the forms from the operating system's locale data (the environment's locale).
RegionalSettings ReadRegionalSettings();

// The local date and time now.
std::tm LocalNow();

// Formats a broken-down time with one of the patterns above, without the C locale.
std::string FormatDateTime(const std::string& pattern, const std::tm& t);

}  // namespace qm
