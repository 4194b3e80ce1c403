/*
 * Finds the first quotamelder.ini in the given folders, turns its keys into Settings, and gathers
 * a report and warnings on the way. ReadConfiguration drives the steps: it locates the file,
 * parses it into an IniFile, and has a Reader fetch the values, with each fetch also adding a
 * report entry. Corrections for range or format then rewrite that entry, so they must follow the
 * fetch. The layout and file checks come last and add only warnings; the file check needs the
 * settings already filled in.
 */
#include "app/configuration.h"

#include <algorithm>
#include <cstdio>

#include "app/ini_file.h"
#include "app/int_conversion.h"
#include "base/address.h"
#include "base/log.h"
#include "base/text_file.h"
#include "quota/amounts.h"

namespace qm {

namespace {

constexpr const char* kFileName = "quotamelder.ini";
constexpr std::int32_t kDefaultPort = 7654;
constexpr std::int32_t kFirstFreePort = 1024;  // below it only an administrator may listen
constexpr std::int32_t kWhite = 16777215;
constexpr std::int32_t kBadWindowColour = 16728128;

// The desktop colour is a marker, not a colour value, so it is named instead of printed. Other
// values get at least six hexadecimal digits, for example 255 gives "$0000FF"; the longest result,
// "$" with eight digits and the final null, takes 10 of the 12 bytes.
std::string ColourText(std::uint32_t colour) {
  if (colour == kClBackground) return "desktop colour";
  char text[12];
  std::snprintf(text, sizeof text, "$%06X", static_cast<unsigned>(colour));
  return text;
}

std::string Quoted(std::string_view section, std::string_view key) {
  std::string text = "[";
  text.append(section).append("] ").append(key);
  return text;
}

// Reads each key once and notes, for the administrator's check, what came of it.
class Reader {
 public:
  Reader(const IniFile& ini, Configuration& config) : ini_(ini), config_(config) {}

  std::string Text(std::string_view section, std::string_view key, std::string_view def) {
    std::string value = ini_.ReadString(section, key, def);
    Note(section, key, value, Present(section, key) ? SettingSource::File : SettingSource::Default);
    return value;
  }

  // A value in the file that is no number gives def, and a warning.
  std::int32_t Integer(std::string_view section, std::string_view key, std::int32_t def) {
    // ReadInteger gives def for a missing, an empty and a non-numeric text alike; Source tells
    // them apart afterwards. "Port=" is reported as coming from the file and draws no warning,
    // while "Port=abc" is reported as refused.
    const std::int32_t value = ini_.ReadInteger(section, key, def);
    Note(section, key, std::to_string(value), Source(section, key, IsNumber(section, key)));
    return value;
  }

  // A flag counts its low eight bits only, so 256 is off.
  std::uint8_t Flag(std::string_view section, std::string_view key) {
    const auto value = static_cast<std::uint8_t>(ini_.ReadInteger(section, key, 0) & 0xFF);
    Note(section, key, value != 0 ? "on" : "off", Source(section, key, IsNumber(section, key)));
    return value;
  }

  // Colours are 32-bit patterns; a negative integer is the same bits.
  std::uint32_t Colour(std::string_view key, std::int32_t def) {
    const auto value = static_cast<std::uint32_t>(ini_.ReadInteger("Desktop", key, def));
    Note("Desktop", key, ColourText(value), Source("Desktop", key, IsNumber("Desktop", key)));
    return value;
  }

  // A colour read as text: empty gives emptyValue, no number gives badValue.
  std::uint32_t TextColour(std::string_view key, std::uint32_t emptyValue, std::int32_t badValue) {
    const std::string text = ini_.ReadString("Desktop", key, "");
    const std::uint32_t value =
        text.empty() ? emptyValue : static_cast<std::uint32_t>(StrToIntDef(text, badValue));
    // Two different defaults expose a failed conversion: "abc" gives 0 and then 1, while a real
    // number gives the same result twice. Comparing with badValue instead would mistake a file
    // that names that very colour for a bad one.
    const bool usable = text.empty() || StrToIntDef(text, 0) == StrToIntDef(text, 1);
    Note("Desktop", key, ColourText(value),
         text.empty() ? SettingSource::Default : Source("Desktop", key, usable));
    return value;
  }

  std::int32_t Amount(std::string_view key, std::string_view def, const RegionalSettings& regional) {
    const std::string text = ini_.ReadString("Programm", key, def);
    const std::int32_t value = ToHundredths(text, 2.0, regional);
    // The fallback number shows only as a difference between two of them.
    const bool usable = value == ToHundredths(text, 3.0, regional);
    Note("Programm", key, QuotaToText(value, RegionalSettings::English()), Source("Programm", key, usable));
    return value;
  }

  // The file's value cannot be used: value takes its place.
  void Refuse(std::string_view section, std::string_view key, std::string value, const std::string& why) {
    // Only the report entry and the warnings change here; the caller stores the replacement in
    // Settings itself. The key must have been fetched through this Reader first, because Effective
    // uses the entry it finds without checking that there is one.
    Effective(section, key, std::move(value)).source = SettingSource::Refused;
    Warn(section, key, why);
  }
  // The value as the program uses it, where that differs from the text read.
  SettingReport& Effective(std::string_view section, std::string_view key, std::string value) {
    const auto entry =
        std::find_if(config_.report.begin(), config_.report.end(),
                     [&](const SettingReport& e) { return e.section == section && e.key == key; });
    entry->value = std::move(value);
    return *entry;
  }
  void Warn(std::string_view section, std::string_view key, const std::string& why) {
    config_.warnings.push_back(Where(section, key) + why);
  }

 private:
  [[nodiscard]] bool Present(std::string_view section, std::string_view key) const {
    return ini_.Value(section, key).has_value();
  }
  // StrToIntDef gives its default only for a text that is no number.
  [[nodiscard]] bool IsNumber(std::string_view section, std::string_view key) const {
    const auto text = ini_.Value(section, key);
    return !text || text->empty() || StrToIntDef(*text, 0) == StrToIntDef(*text, 1);
  }
  SettingSource Source(std::string_view section, std::string_view key, bool usable) {
    // The missing key is tested first, so a default draws no warning here and the warning below
    // has a value to quote. As a refused value adds a warning, this must be called once per
    // fetched key.
    if (!Present(section, key)) return SettingSource::Default;
    if (usable) return SettingSource::File;
    Warn(section, key,
         std::string("=").append(*ini_.Value(section, key)).append(" is no number; the default is used"));
    return SettingSource::Refused;
  }
  [[nodiscard]] std::string Where(std::string_view section, std::string_view key) const {
    const std::size_t line = ini_.LineOf(section, key);
    return (line != 0 ? "line " + std::to_string(line) + ": " : "") + Quoted(section, key);
  }
  void Note(std::string_view section, std::string_view key, std::string value, SettingSource source) {
    config_.report.push_back({std::string(section), std::string(key), std::move(value), source});
  }

  const IniFile& ini_;
  Configuration& config_;
};

// Fetch order is report order, and the printed report starts a heading at each change of section,
// so the Programm keys are fetched together here and the Desktop keys in the next function.
void ReadProgramm(Reader& reader, const RegionalSettings& regional, Configuration& config) {
  Settings& s = config.settings;
  const std::string clientIP = reader.Text("Programm", "ClientIP", kDefaultClientIP);
  // Peers are compared as text, so the address is kept in the form they arrive in.
  s.DefClientIP = CanonicalIP(clientIP);
  if (s.DefClientIP.empty()) {
    // Assigned, not appended, as nothing has been written to KonfigMeldung yet; the closing line
    // break separates this text from the loaded line that ReadConfiguration may add.
    config.KonfigMeldung =
        "Fehler: Client IP ungültig: " + clientIP + ", setze auf " + kDefaultClientIP + "\r\n";
    s.DefClientIP = kDefaultClientIP;
    reader.Refuse("Programm", "ClientIP", s.DefClientIP,
                  "=" + clientIP + " is no IPv4 address; " + kDefaultClientIP + " is used");
  } else if (s.DefClientIP != clientIP) {
    reader.Effective("Programm", "ClientIP", s.DefClientIP);
    reader.Warn("Programm", "ClientIP", "=" + clientIP + " is read as " + s.DefClientIP + "; write it so");
  }
  s.LTCPPort = reader.Integer("Programm", "Port", kDefaultPort);
  // A text that is no number has already become 7654 and passes this test, so it is warned about
  // once, by the fetch. A number such as 70000 arrives unchanged and is replaced here; the message
  // quotes it, so LTCPPort is overwritten only after Refuse.
  if (s.LTCPPort < 1 || s.LTCPPort > 65535) {
    reader.Refuse("Programm", "Port", std::to_string(kDefaultPort),
                  "=" + std::to_string(s.LTCPPort) + " is outside 1 to 65535; 7654 is used");
    s.LTCPPort = kDefaultPort;
  } else if (s.LTCPPort < kFirstFreePort) {
    reader.Warn("Programm", "Port",
                "=" + std::to_string(s.LTCPPort) + " is below 1024, where a normal user may not listen");
  }
  s.BWarning = reader.Amount("poorman", "2.00", regional);
  s.BDateiPfad = reader.Text("Programm", "Balance Datei", "");
  s.Debug = reader.Flag("Programm", "debug");
  s.logDateiPfad = reader.Text("Programm", "logDatei", "");
  const std::int32_t logMax =
      reader.Integer("Programm", "logDateiMaxMB", static_cast<std::int32_t>(kDefaultLogDateiMaxMB));
  // The sign is checked before the cast, because -1 turned into an unsigned number would become a
  // limit of 4294967295.
  s.logDateiMaxMB = logMax < 0 ? kDefaultLogDateiMaxMB : static_cast<std::uint32_t>(logMax);
  if (logMax < 0) {
    reader.Refuse(
        "Programm", "logDateiMaxMB", std::to_string(kDefaultLogDateiMaxMB),
        "=" + std::to_string(logMax) + " is negative; " + std::to_string(kDefaultLogDateiMaxMB) + " is used");
  }
  s.DebugOrLog = s.Debug != 0 || !s.logDateiPfad.empty();
  s.AlleErlauben = reader.Flag("Programm", "AlleErlauben");
  s.Tolerant = reader.Flag("Programm", "Tolerant") != 0;
  s.IconDateiGruen = reader.Text("Programm", "Icon-Datei-Gruen", "");
  s.IconDateiGelb = reader.Text("Programm", "Icon-Datei-Gelb", "");
  s.IconDateiRot = reader.Text("Programm", "Icon-Datei-Rot", "");
}

void ReadDesktop(Reader& reader, Settings& s) {
  s.MenueInfo = reader.Flag("Desktop", "Menue");
  s.DesktopInfo = reader.Integer("Desktop", "Info", 0);
  s.XPos = reader.Integer("Desktop", "XPos", -10);
  s.YPos = reader.Integer("Desktop", "YPos", 10);
  s.FontFarbe = reader.TextColour("FontFarbe", kWhite, kWhite);
  // A missing or empty value means the desktop colour, while a text that is no number gives a
  // different fixed colour; for FontFarbe both cases give white.
  s.FensterFarbe = reader.TextColour("FensterFarbe", kClBackground, kBadWindowColour);
  s.FarbeGruen = reader.Colour("gruen", 32768);
  s.FarbeGelb = reader.Colour("gelb", 65535);
  s.FarbeRot = reader.Colour("rot", 255);
}

// Every key the program reads, section by section.
struct KnownSection {
  const char* name;
  std::vector<const char*> keys;
};

// Has to match the keys fetched in ReadProgramm and ReadDesktop: a key that is fetched but not
// listed here would take effect and still be reported as ignored.
const std::vector<KnownSection> kKnownKeys{
    {"Programm",
     {"ClientIP", "Port", "poorman", "Balance Datei", "debug", "logDatei", "logDateiMaxMB", "AlleErlauben",
      "Tolerant", "Icon-Datei-Gruen", "Icon-Datei-Gelb", "Icon-Datei-Rot"}},
    {"Desktop", {"Menue", "Info", "XPos", "YPos", "FontFarbe", "FensterFarbe", "gruen", "gelb", "rot"}}};

bool Known(std::string_view section, std::string_view key) {
  for (const KnownSection& known : kKnownKeys) {
    if (!IniFile::SameName(known.name, section)) continue;
    // The key is judged within its own section, so Port under [Desktop] is unknown although
    // [Programm] has it.
    return std::any_of(known.keys.begin(), known.keys.end(),
                       [key](const char* name) { return IniFile::SameName(name, key); });
  }
  return false;
}

// What the file holds beyond the settings: unknown names, duplicates, stray lines.
void CheckLayout(const IniFile& ini, Configuration& config) {
  std::vector<std::string>& warnings = config.warnings;
  if (!ini.HasSection("Programm") && !ini.HasSection("Desktop")) {
    // Whatever else it holds is noise then, not a setting gone astray.
    warnings.emplace_back(
        "the file has neither a [Programm] nor a [Desktop] section (saved as UTF-16?): "
        "every setting has its default");
    return;
  }
  for (const IniFile::KeyLine& stray : ini.Stray()) {
    warnings.push_back("line " + std::to_string(stray.line) + ": " + stray.key +
                       " stands before any section and is ignored");
  }
  for (const IniFile::KeyLine& entry : ini.Keys()) {
    if (Known(entry.section, entry.key)) continue;
    warnings.push_back("line " + std::to_string(entry.line) + ": " + Quoted(entry.section, entry.key) +
                       " is not a setting of Quotamelder and is ignored");
  }
  for (const IniFile::KeyLine& again : ini.Duplicates()) {
    // An unknown key has been reported by the loop above through its first line, so its repeats
    // add nothing.
    if (!Known(again.section, again.key)) continue;
    warnings.push_back("line " + std::to_string(again.line) + ": " + Quoted(again.section, again.key) +
                       " is given again and ignored; line " +
                       std::to_string(ini.LineOf(again.section, again.key)) + " counts");
  }
}

// Files the settings name that are not there.
void CheckFiles(const std::string& iconFolder, Configuration& config) {
  const Settings& s = config.settings;
  if (!s.BDateiPfad.empty() && !FileExists(s.BDateiPfad)) {
    config.warnings.push_back(Quoted("Programm", "Balance Datei") + ": " + s.BDateiPfad + " does not exist");
  }
  const std::pair<const char*, const std::string*> icons[] = {{"Icon-Datei-Gruen", &s.IconDateiGruen},
                                                              {"Icon-Datei-Gelb", &s.IconDateiGelb},
                                                              {"Icon-Datei-Rot", &s.IconDateiRot}};
  for (const auto& [key, name] : icons) {
    if (!name->empty() && IconFilePath(iconFolder, *name).empty()) {
      config.warnings.push_back(Quoted("Programm", key) + ": " + *name +
                                " does not exist in the configuration folder");
    }
  }
}

}  // namespace

Configuration ReadConfiguration(const std::vector<std::string>& folders, const RegionalSettings& regional) {
  Configuration config;
  // Without any folder the bare name is reported, never looked up in the current folder.
  const std::vector<std::string> places = folders.empty() ? std::vector<std::string>{""} : folders;
  for (const std::string& folder : places) {
    config.searched.push_back(folder + kFileName);
    // The first hit ends the search, so searched stops at the file that is read, and a second
    // quotamelder.ini further down the list goes unnoticed.
    if (!folders.empty() && FileExists(folder + kFileName)) {
      config.settings.KonfigDateiPfad = folder + kFileName;
      config.fileFound = true;
      break;
    }
  }
  if (!config.fileFound) {
    // There is at least one place, so searched has a first entry here. The other settings keep the
    // defaults of their type, and report and warnings stay empty.
    config.settings.KonfigDateiPfad = config.searched.front();
    config.missingMessage = "Konfigurations-Datei nicht gefunden:";
    for (const std::string& path : config.searched) config.missingMessage += "\r\n" + path;
    return config;
  }
  // A file that exists but cannot be read counts as an empty one: every default applies.
  const TextFile file = ReadTextLines(config.settings.KonfigDateiPfad);
  if (file.status != TextFileStatus::Ok) {
    config.warnings.emplace_back("the file cannot be read: every setting has its default");
  }
  const IniFile ini(file.text);
  Reader reader(ini, config);
  ReadProgramm(reader, regional, config);
  ReadDesktop(reader, config.settings);
  CheckLayout(ini, config);
  // Cutting off the 15 characters of the file name keeps the final delimiter:
  // "/etc/xdg/quotamelder/quotamelder.ini" leaves "/etc/xdg/quotamelder/", to which an icon name
  // can be appended directly.
  const std::string folder = config.settings.KonfigDateiPfad.substr(
      0, config.settings.KonfigDateiPfad.size() - std::string_view(kFileName).size());
  CheckFiles(folder, config);
  if (config.settings.DebugOrLog)
    config.KonfigMeldung += "Konfig-Datei " + config.settings.KonfigDateiPfad + " geladen.";
  return config;
}

std::string IconFilePath(const std::string& folder, const std::string& name) {
  // The empty name is turned away first, since the folder alone would otherwise be looked up. The
  // folder must end with its delimiter, as the two texts are simply joined.
  if (name.empty() || !FileExists(folder + name)) return {};
  return folder + name;
}

}  // namespace qm
