/*
 * Writes a broken-down time as text by walking a strftime-like pattern, independent of the C
 * locale. FormatDateTime copies plain bytes and hands each field letter to AppendField, which
 * writes a number or word, or calls FormatDateTime again for a composite such as %T. The composite
 * patterns name simple fields only, so this recursion goes one level deep and ends. No state is
 * kept between calls.
 */
#include "base/regional.h"

#include <array>

namespace qm {

RegionalSettings RegionalSettings::German() { return {',', '.', "%d.%m.%Y", "%H:%M:%S"}; }

RegionalSettings RegionalSettings::English() { return {'.', ',', "%m/%d/%Y", "%I:%M:%S %p"}; }

namespace {

void AppendNumber(std::string& out, int value, int width, char pad) {
  std::array<char, 12> digits{};
  int n = 0;
  // A negative value is written as 0, so the digit loop works on unsigned numbers only.
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  // Digits come out lowest first and are written back in reverse; 0 still yields one digit. The
  // width is a minimum: 7 at width 2 becomes "07", while 123 stays whole.
  do {
    digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 11);
  for (int i = n; i < width; ++i) out.push_back(pad);
  while (n > 0) out.push_back(digits[static_cast<std::size_t>(--n)]);
}

int Hour12(int hour) {
  // Midnight and noon both read 12: hours 0 and 12 give remainder 0, while 13 gives 1.
  const int h = hour % 12;
  return h == 0 ? 12 : h;
}

void AppendField(std::string& out, char field, const std::tm& t) {
  switch (field) {
    case 'd':
      AppendNumber(out, t.tm_mday, 2, '0');
      break;
    case 'e':
      AppendNumber(out, t.tm_mday, 2, ' ');
      break;
    case 'm':
      AppendNumber(out, t.tm_mon + 1, 2, '0');
      break;
    case 'y':
      AppendNumber(out, (t.tm_year + 1900) % 100, 2, '0');
      break;
    case 'Y':
      AppendNumber(out, t.tm_year + 1900, 4, '0');
      break;
    case 'H':
      AppendNumber(out, t.tm_hour, 2, '0');
      break;
    case 'k':
      AppendNumber(out, t.tm_hour, 2, ' ');
      break;
    case 'I':
      AppendNumber(out, Hour12(t.tm_hour), 2, '0');
      break;
    case 'l':
      AppendNumber(out, Hour12(t.tm_hour), 2, ' ');
      break;
    case 'M':
      AppendNumber(out, t.tm_min, 2, '0');
      break;
    case 'S':
      AppendNumber(out, t.tm_sec, 2, '0');
      break;
    case 'p':
      out += t.tm_hour < 12 ? "AM" : "PM";
      break;
    case 'T':
      out += FormatDateTime("%H:%M:%S", t);
      break;
    case 'R':
      out += FormatDateTime("%H:%M", t);
      break;
    case 'r':
      out += FormatDateTime("%I:%M:%S %p", t);
      break;
    case 'D':
      out += FormatDateTime("%m/%d/%y", t);
      break;
    case 'F':
      out += FormatDateTime("%Y-%m-%d", t);
      break;
    case '%':
      out.push_back('%');
      break;
    default:
      // An unknown letter stays visible with its percent sign, but a skipped E or O before it is
      // lost: "%Ez" yields "%z".
      out.push_back('%');
      out.push_back(field);
  }
}

}  // namespace

std::string FormatDateTime(const std::string& pattern, const std::tm& t) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign that ends the pattern has no field letter and is copied as it stands.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out.push_back(pattern[i]);
      continue;
    }
    char field = pattern[++i];
    // Modifiers such as %Ex or %Od carry no meaning for these fields.
    if ((field == 'E' || field == 'O') && i + 1 < pattern.size()) field = pattern[++i];
    AppendField(out, field, t);
  }
  return out;
}

}  // namespace qm
