// Arbitrary bytes as an ini text: parse, then every lookup that the configuration makes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/config_layout.h"
#include "app/ini_file.h"
#include "app/int_conversion.h"
#include "app/printable.h"

namespace {

struct Key {
  std::string_view section;
  std::string_view key;
  std::string_view shouted;  // the same names in another case must find the same value
};

constexpr Key kKeys[] = {
    {"Programm", "ClientIP", "PROGRAMM"},
    {"Programm", "Port", "programm"},
    {"Programm", "poorman", "PROGRAMM"},
    {"Programm", "Balance Datei", "programm"},
    {"Programm", "debug", "PROGRAMM"},
    {"Programm", "logDatei", "programm"},
    {"Programm", "AlleErlauben", "PROGRAMM"},
    {"Programm", "Tolerant", "programm"},
    {"Programm", "Icon-Datei-Gruen", "PROGRAMM"},
    {"Programm", "Icon-Datei-Gelb", "programm"},
    {"Programm", "Icon-Datei-Rot", "PROGRAMM"},
    {"Desktop", "Menue", "DESKTOP"},
    {"Desktop", "Info", "desktop"},
    {"Desktop", "XPos", "DESKTOP"},
    {"Desktop", "YPos", "desktop"},
    {"Desktop", "FontFarbe", "DESKTOP"},
    {"Desktop", "FensterFarbe", "desktop"},
    {"Desktop", "gruen", "DESKTOP"},
    {"Desktop", "gelb", "desktop"},
    {"Desktop", "rot", "DESKTOP"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qm::IniFile ini(text);
  for (const Key& k : kKeys) {
    const auto value = ini.Value(k.section, k.key);
    if (value != ini.Value(k.shouted, k.key)) std::abort();
    if (value && value->find_first_of("\r\n") != std::string_view::npos) std::abort();
    (void)ini.ReadString(k.section, k.key, "");
    (void)ini.ReadInteger(k.section, k.key, 0);
  }
  // What the administrator's check reads: every key that counts is found at its own line.
  for (const qm::IniFile::KeyLine& entry : ini.Keys()) {
    if (!ini.Value(entry.section, entry.key) || ini.LineOf(entry.section, entry.key) != entry.line)
      std::abort();
  }
  for (const qm::IniFile::KeyLine& again : ini.Duplicates()) {
    if (ini.LineOf(again.section, again.key) >= again.line) std::abort();
  }
  (void)ini.Stray();
  // The check's warnings about the layout, each at a line of the file (CR LF counted twice
  // here, an upper bound), shown as UTF-8.
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r' ? 1 : 0;
  for (const qm::LayoutWarning& warning : qm::LayoutWarnings(ini)) {
    if (warning.line > lines || !qm::IsUtf8(warning.text)) std::abort();
  }
  if (!qm::IsUtf8(qm::Printable(text))) std::abort();
  (void)qm::StrToIntDef(text, 0);
  return 0;
}
