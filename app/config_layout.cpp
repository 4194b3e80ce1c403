/*
 * Compares what an ini file holds with a fixed table of the sections and keys the program knows,
 * and words a warning for whatever does not fit. LayoutWarnings drives this: it gives up early on
 * a file without a usable section, and otherwise collects stray keys, unknown sections, unknown
 * keys and repeats. The warnings come out grouped by kind, not by line; ReadConfiguration sorts
 * them afterwards.
 */
#include "app/config_layout.h"

#include <algorithm>

#include "app/printable.h"

namespace qm {

namespace {

// Every key the program reads, section by section.
struct KnownSection {
  const char* name;
  std::vector<const char*> keys;
};

// Has to match the keys that ReadProgramm and ReadDesktop ask for. A key read there but absent
// here would take effect and still be reported as ignored, and CheckOverrides would pass over it.
const std::vector<KnownSection> kKnownKeys{
    {"Programm",
     {"ClientIP", "Port", "poorman", "Balance Datei", "debug", "logDatei", "logDateiMaxMB", "AlleErlauben",
      "Tolerant", "Icon-Datei-Gruen", "Icon-Datei-Gelb", "Icon-Datei-Rot"}},
    {"Desktop", {"Menue", "Info", "XPos", "YPos", "FontFarbe", "FensterFarbe", "gruen", "gelb", "rot"}}};

// Gives a pointer into the table above, valid as long as the program runs, or nullptr for a
// section that is not in it.
const KnownSection* FindSection(std::string_view section) {
  const auto known = std::ranges::find_if(
      kKnownKeys, [section](const KnownSection& k) { return IniFile::SameName(k.name, section); });
  return known == kKnownKeys.end() ? nullptr : &*known;
}

// How many letters to change, add or drop to turn a into b, capitals counting as small.
std::size_t Distance(std::string_view a, std::string_view b) {
  // Edit distance with one row instead of a full table: before each pass, row[j] is the cost of
  // turning the letters of a handled so far into the first j letters of b. "Desktp" against
  // "Desktop" ends at 1, for the missing "o".
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The old row[0] is saved before it is overwritten, as the first column still needs it as its
    // diagonal.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = IniFile::SameName(a.substr(i - 1, 1), b.substr(j - 1, 1));
      // row[j] is still the previous row's value (drop a letter of a), row[j - 1] already this
      // row's (add a letter of b), and diagonal covers a kept or changed letter.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The real section a misspelt one most likely meant.
const char* NearestSection(std::string_view section) {
  const auto distance = [section](const KnownSection& k) { return Distance(section, k.name); };
  // On a tie the first section of the table wins. The table must not be empty, as the result is
  // dereferenced unchecked.
  return std::ranges::min_element(kKnownKeys, {}, distance)->name;
}

// A header that reads as a name, not as the bytes of another encoding.
bool ReadsAsName(std::string_view name) {
  // ASCII text in UTF-16 has a zero byte in every character, which this catches. Without the cast,
  // the bytes of UTF-8 umlauts would be negative where char is signed and would count as control
  // characters.
  return std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string SettingName(std::string_view section, std::string_view key) {
  std::string text = "[";
  text.append(section).append("] ").append(key);
  return text;
}

bool KnownSetting(std::string_view section, std::string_view key) {
  const KnownSection* known = FindSection(section);
  return known != nullptr &&
         std::ranges::any_of(known->keys, [key](const char* name) { return IniFile::SameName(name, key); });
}

std::vector<LayoutWarning> LayoutWarnings(const IniFile& ini) {
  std::vector<LayoutWarning> warnings;
  const auto warn = [&](std::size_t line, std::string text) { warnings.push_back({line, std::move(text)}); };
  const std::vector<IniFile::HeaderLine>& headers = ini.Headers();
  // none_of is also true for an empty list, so a file with no headers at all ends here too, with
  // this single warning.
  if (!ini.HasSection("Programm") && !ini.HasSection("Desktop") &&
      std::ranges::none_of(headers, [](const IniFile::HeaderLine& h) { return ReadsAsName(h.section); })) {
    // Whatever else it holds is noise then, not a setting gone astray.
    warn(0,
         "the file has neither a [Programm] nor a [Desktop] section (saved as UTF-16?): "
         "every setting has its default");
    return warnings;
  }
  for (const IniFile::KeyLine& stray : ini.Stray()) {
    warn(stray.line, Printable(stray.key) + " stands before any section and is ignored");
  }
  for (const IniFile::HeaderLine& header : headers) {
    // Only the header is named here; the loop over the keys below skips those of an unknown
    // section, so one misspelt header does not bring a warning per key.
    if (FindSection(header.section) != nullptr) continue;
    warn(header.line, "[" + Printable(header.section) +
                          "] is not a section of Quotamelder; its keys are ignored (did you mean [" +
                          NearestSection(header.section) + "]?)");
  }
  for (const IniFile::KeyLine& entry : ini.Keys()) {
    // A section that is none was named once, for all its keys.
    if (FindSection(entry.section) == nullptr || KnownSetting(entry.section, entry.key)) continue;
    warn(entry.line, SettingName(Printable(entry.section), Printable(entry.key)) +
                         " is not a setting of Quotamelder and is ignored");
  }
  for (const IniFile::KeyLine& again : ini.Duplicates()) {
    if (!KnownSetting(again.section, again.key)) continue;
    // Printable is not needed here: a name that passed KnownSetting equals one in the table apart
    // from case.
    warn(again.line, SettingName(again.section, again.key) + " is given again and ignored; line " +
                         std::to_string(ini.LineOf(again.section, again.key)) + " counts");
  }
  return warnings;
}

}  // namespace qm
