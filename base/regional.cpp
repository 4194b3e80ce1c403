/*
 * Formats times from strftime-like patterns and turns Windows pictures into such patterns.
 * FormatDateTime copies plain text and hands each field to AppendField, which calls FormatDateTime
 * again for composite fields such as %T. Their patterns hold no composite themselves, so the
 * recursion ends one level down. PatternFromWindowsPicture writes only fields that AppendField
 * knows and doubles each literal %, so its result can go straight to FormatDateTime.
 */
#include "base/regional.h"

#include <array>

namespace qm {

// The values follow the order of the fields in RegionalSettings; swapping two fields of one type
// there would still compile and mix them up here.
RegionalSettings RegionalSettings::German() { return {',', '.', "%d.%m.%Y", "%H:%M:%S"}; }

RegionalSettings RegionalSettings::English() { return {'.', ',', "%m/%d/%Y", "%I:%M:%S %p"}; }

namespace {

// Collects the digits from the lowest up, then writes them in reverse. The width is a minimum: 5
// at width 2 gives "05", 2024 keeps its four digits. A negative value is written as 0.
void AppendNumber(std::string& out, int value, int width, char pad) {
  std::array<char, 12> digits{};
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  // The test comes last so that 0 still yields one digit.
  do {
    digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 11);
  for (int i = n; i < width; ++i) out.push_back(pad);
  while (n > 0) out.push_back(digits[static_cast<std::size_t>(--n)]);
}

// Hours 0 and 12 both give 12, and 13 gives 1.
int Hour12(int hour) {
  const int h = hour % 12;
  return h == 0 ? 12 : h;
}

// unpadded: the "-" flag, "%-d" giving "5" where "%d" gives "05".
void AppendField(std::string& out, char field, bool unpadded, const std::tm& t) {
  // Width 1 switches the padding off, because a number has at least one digit anyway.
  const auto number = [&out, unpadded](int value, char pad) {
    AppendNumber(out, value, unpadded ? 1 : 2, pad);
  };
  switch (field) {
    case 'd':
      number(t.tm_mday, '0');
      break;
    case 'e':
      number(t.tm_mday, ' ');
      break;
    case 'm':
      number(t.tm_mon + 1, '0');
      break;
    case 'y':
      // tm_year counts from 1900: 105 is 2005, written "05".
      number((t.tm_year + 1900) % 100, '0');
      break;
    case 'Y':
      AppendNumber(out, t.tm_year + 1900, 4, '0');
      break;
    case 'H':
      number(t.tm_hour, '0');
      break;
    case 'k':
      number(t.tm_hour, ' ');
      break;
    case 'I':
      number(Hour12(t.tm_hour), '0');
      break;
    case 'l':
      number(Hour12(t.tm_hour), ' ');
      break;
    case 'M':
      number(t.tm_min, '0');
      break;
    case 'S':
      number(t.tm_sec, '0');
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
    // An unknown field is written back, but without its flag or modifier: "%-q" comes out as "%q".
    default:
      out.push_back('%');
      out.push_back(field);
  }
}

}  // namespace

std::string FormatDateTime(const std::string& pattern, const std::tm& t) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A % at the very end starts no field and is kept as text.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out.push_back(pattern[i]);
      continue;
    }
    char field = pattern[++i];
    // In a pattern that ends in "%-" the "-" is itself the field, and AppendField writes both
    // characters back.
    const bool unpadded = field == '-' && i + 1 < pattern.size();
    if (unpadded) field = pattern[++i];
    // Modifiers such as %Ex or %Od carry no meaning for these fields.
    if ((field == 'E' || field == 'O') && i + 1 < pattern.size()) field = pattern[++i];
    AppendField(out, field, unpadded, t);
  }
  return out;
}

namespace {

// The pattern of a run of one picture letter, e.g. 'd' twice.
std::string_view PatternOfRun(char letter, std::size_t count) {
  const bool one = count == 1;
  switch (letter) {
    case 'd':
      return one ? "%-d" : "%d";  // "ddd" and longer name the day: its number stands in
    case 'M':
      return one ? "%-m" : "%m";
    case 'y':
      // A single y drops the leading zero, so 2005 becomes "5"; three or more give the full year.
      return count >= 3 ? "%Y" : one ? "%-y" : "%y";
    case 'H':
      return one ? "%-H" : "%H";
    case 'h':
      return one ? "%-I" : "%I";
    case 'm':
      return one ? "%-M" : "%M";
    case 's':
      return one ? "%-S" : "%S";
    case 't':
      return "%p";
    default:  // 'g', the era
      return {};
  }
}

}  // namespace

// Goes run by run: "d.MM.yyyy" becomes "%-d.%m.%Y", and "h:mm tt" becomes "%-I:%M %p". Case
// matters, as M is the month and m the minute.
std::string PatternFromWindowsPicture(std::string_view picture) {
  constexpr std::string_view kLetters = "dMyHhmstg";
  std::string pattern;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text; two quotes in a row are one quote.
      const std::size_t end = picture.find('\'', i + 1);
      if (end == i + 1) {
        pattern.push_back('\'');
      } else {
        // When the closing quote is missing, end is npos and substr cuts the huge count down to
        // the rest of the picture, which then all counts as quoted.
        for (const char literal : picture.substr(i + 1, end - i - 1)) {
          pattern += literal == '%' ? std::string_view("%%") : std::string_view(&literal, 1);
        }
      }
      i = end == std::string_view::npos ? picture.size() : end + 1;
    } else if (kLetters.find(c) != std::string_view::npos) {
      std::size_t count = 1;
      while (i + count < picture.size() && picture[i + count] == c) ++count;
      pattern += PatternOfRun(c, count);
      i += count;
    } else {
      pattern += c == '%' ? std::string_view("%%") : std::string_view(&picture[i], 1);
      ++i;
    }
  }
  return pattern;
}

char SingleByteSeparator(const char* text, char fallback) {
  if (text == nullptr) return fallback;
  if (text[0] == '\0') return '\0';
  // The second byte is read only once the first is known not to be the terminator.
  return text[1] == '\0' ? text[0] : '\0';
}

}  // namespace qm
