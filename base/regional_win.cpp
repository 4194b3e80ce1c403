// The user's regional settings of Windows (what the control panel's region page sets) and
// the local time.
#include <windows.h>

#include <array>
#include <ctime>
#include <string>

#include "base/regional.h"

namespace qm {

namespace {

// One value of the user's locale as UTF-8; empty when the system has none.
std::string LocaleValue(LCTYPE type) {
  std::array<wchar_t, 128> wide{};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, wide.data(), static_cast<int>(wide.size()));
  if (length <= 1) return {};
  std::array<char, 512> text{};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length - 1, text.data(),
                                        static_cast<int>(text.size()), nullptr, nullptr);
  return {text.data(), static_cast<std::size_t>(bytes > 0 ? bytes : 0)};
}

}  // namespace

RegionalSettings ReadRegionalSettings() {
  RegionalSettings regional;
  const std::string decimal = LocaleValue(LOCALE_SDECIMAL);
  const char separator = SingleByteSeparator(decimal.c_str(), '.');
  regional.DecimalSeparator = separator == '\0' ? '.' : separator;
  regional.ThousandSeparator = SingleByteSeparator(LocaleValue(LOCALE_STHOUSAND).c_str(), '\0');
  if (const std::string date = LocaleValue(LOCALE_SSHORTDATE); !date.empty())
    regional.ShortDateFormat = PatternFromWindowsPicture(date);
  if (const std::string time = LocaleValue(LOCALE_STIMEFORMAT); !time.empty())
    regional.LongTimeFormat = PatternFromWindowsPicture(time);
  return regional;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

}  // namespace qm
