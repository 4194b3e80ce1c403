#include "app/configuration.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <utility>

#include "app/config_layout.h"
#include "app/ini_file.h"
#include "app/int_conversion.h"
#include "app/printable.h"
#include "base/address.h"
#include "base/log.h"
#include "base/log_file.h"
#include "base/regional.h"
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

// A file read, with its place in the list.
struct ReadFile {
  const ConfigFile* file;
  IniFile ini;
};

// A warning before it is written out: the file's index, its line (0: the whole file), the text.
struct Warning {
  std::size_t file = 0;
  std::size_t line = 0;
  std::string text;
};

// The files read, the first that sets a key giving its value.
class Layers {
 public:
  explicit Layers(const std::vector<ReadFile>& files) : files_(files) {}

  // The index of the file whose value counts, or nothing when no file sets the key.
  [[nodiscard]] std::optional<std::size_t> Winner(std::string_view section, std::string_view key) const {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i].ini.Value(section, key)) return i;
    }
    return std::nullopt;
  }
  [[nodiscard]] std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
    const auto winner = Winner(section, key);
    return winner ? files_[*winner].ini.Value(section, key) : std::nullopt;
  }
  // As the file's own reads, in the file that gives the value.
  [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                       std::string_view def) const {
    const auto winner = Winner(section, key);
    return winner ? files_[*winner].ini.ReadString(section, key, def) : std::string(def);
  }
  [[nodiscard]] std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                         std::int32_t def) const {
    const auto winner = Winner(section, key);
    return winner ? files_[*winner].ini.ReadInteger(section, key, def) : def;
  }
  [[nodiscard]] const std::vector<ReadFile>& Files() const { return files_; }

 private:
  const std::vector<ReadFile>& files_;
};

// Reads each key once and notes, for the administrator's check, what came of it.
class Reader {
 public:
  Reader(const Layers& layers, Configuration& config, std::vector<Warning>& warnings)
      : ini_(layers), config_(config), warnings_(warnings) {}

  std::string Text(std::string_view section, std::string_view key, std::string_view def) {
    std::string value = ini_.ReadString(section, key, def);
    Note(section, key, Printable(value),
         Present(section, key) ? SettingSource::File : SettingSource::Default);
    return value;
  }

  // A path is used byte for byte; one that is no UTF-8 was most likely saved in another encoding.
  std::string Path(std::string_view section, std::string_view key) {
    std::string value = Text(section, key, "");
    if (!IsUtf8(value)) {
      Warn(section, key,
           "=" + Printable(value) +
               " is no UTF-8: the file seems saved in another encoding (as Latin-1 it reads " +
               Latin1AsUtf8(value) + "); save it as UTF-8");
    }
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
    Effective(section, key, std::move(value)).source = SettingSource::Refused;
    Warn(section, key, why);
  }
  // The value as the program uses it, where that differs from the text read.
  SettingReport& Effective(std::string_view section, std::string_view key, std::string value) {
    auto entry = std::ranges::find_if(
        config_.report, [&](const SettingReport& e) { return e.section == section && e.key == key; });
    // Every key is noted when it is read; one that was not gets its entry here, not a write past the end.
    if (entry == config_.report.end()) {
      Note(section, key, {}, SettingSource::Default);
      entry = std::prev(config_.report.end());
    }
    entry->value = std::move(value);
    return *entry;
  }
  // A warning at the line that gave the key's value.
  void Warn(std::string_view section, std::string_view key, const std::string& why) {
    const std::size_t file = ini_.Winner(section, key).value_or(0);
    const std::size_t line = file < ini_.Files().size() ? ini_.Files()[file].ini.LineOf(section, key) : 0;
    warnings_.push_back({file, line, SettingName(section, key) + why});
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
    const auto text = ini_.Value(section, key);
    if (!text) return SettingSource::Default;
    if (usable) return SettingSource::File;
    Warn(section, key, "=" + Printable(*text) + " is no number; the default is used");
    return SettingSource::Refused;
  }
  void Note(std::string_view section, std::string_view key, std::string value, SettingSource source) {
    const auto winner = ini_.Winner(section, key);
    config_.report.push_back({std::string(section), std::string(key), std::move(value), source,
                              winner ? ini_.Files()[*winner].file->path : std::string()});
  }

  const Layers& ini_;
  Configuration& config_;
  std::vector<Warning>& warnings_;
};

// logDatei as the program opens it, and what would keep it from being written.
void ReadLogPath(Reader& reader, const UserFolders& user, Settings& s) {
  const std::string configured = reader.Path("Programm", "logDatei");
  const LogPath expanded = ExpandLogPath(configured, user);
  s.logDateiPfad = expanded.path;
  if (!expanded.problem.empty()) {
    reader.Refuse("Programm", "logDatei", "",
                  "=" + Printable(configured) + ": " + expanded.problem + "; no log is written");
    return;
  }
  if (s.logDateiPfad != configured) reader.Effective("Programm", "logDatei", s.logDateiPfad);
  if (s.logDateiPfad.empty()) return;
  const std::string problem = LogFileProblem(s.logDateiPfad, StateFolder(user));
  if (!problem.empty())
    reader.Warn("Programm", "logDatei",
                ": " + Printable(s.logDateiPfad) + " is not written: " + Printable(problem));
}

void ReadProgramm(Reader& reader, const RegionalSettings& regional, const UserFolders& user,
                  Configuration& config) {
  Settings& s = config.settings;
  const std::string clientIP = reader.Text("Programm", "ClientIP", kDefaultClientIP);
  // Peers are compared as text, so the address is kept in the form they arrive in.
  s.DefClientIP = CanonicalIP(clientIP);
  if (s.DefClientIP.empty()) {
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
  if (s.LTCPPort < 1 || s.LTCPPort > 65535) {
    reader.Refuse("Programm", "Port", std::to_string(kDefaultPort),
                  "=" + std::to_string(s.LTCPPort) + " is outside 1 to 65535; 7654 is used");
    s.LTCPPort = kDefaultPort;
  } else if (s.LTCPPort < kFirstFreePort) {
    reader.Warn("Programm", "Port",
                "=" + std::to_string(s.LTCPPort) + " is below 1024, where a normal user may not listen");
  }
  s.BWarning = reader.Amount("poorman", "2.00", regional);
  s.BDateiPfad = reader.Path("Programm", "Balance Datei");
  s.Debug = reader.Flag("Programm", "debug");
  ReadLogPath(reader, user, s);
  const std::int32_t logMax =
      reader.Integer("Programm", "logDateiMaxMB", static_cast<std::int32_t>(kDefaultLogDateiMaxMB));
  s.logDateiMaxMB = logMax < 0 ? kDefaultLogDateiMaxMB : static_cast<std::uint32_t>(logMax);
  if (logMax < 0) {
    reader.Refuse(
        "Programm", "logDateiMaxMB", std::to_string(kDefaultLogDateiMaxMB),
        "=" + std::to_string(logMax) + " is negative; " + std::to_string(kDefaultLogDateiMaxMB) + " is used");
  }
  s.DebugOrLog = s.Debug != 0 || !s.logDateiPfad.empty();
  s.AlleErlauben = reader.Flag("Programm", "AlleErlauben");
  s.Tolerant = reader.Flag("Programm", "Tolerant") != 0;
  s.IconDateiGruen = reader.Path("Programm", "Icon-Datei-Gruen");
  s.IconDateiGelb = reader.Path("Programm", "Icon-Datei-Gelb");
  s.IconDateiRot = reader.Path("Programm", "Icon-Datei-Rot");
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

// Keys of a file that an earlier one, the administrator's, sets too: they count for nothing.
// The package's defaults are there to be overridden.
void CheckOverrides(const std::vector<ReadFile>& files, std::vector<Warning>& warnings) {
  for (std::size_t file = 1; file < files.size(); ++file) {
    if (files[file].file->layer == ConfigLayer::Defaults) continue;
    const IniFile& ini = files[file].ini;
    for (const IniFile::KeyLine& entry : ini.Keys()) {
      if (!KnownSetting(entry.section, entry.key)) continue;
      const auto policy =
          std::find_if(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(file),
                       [&](const ReadFile& f) { return f.ini.Value(entry.section, entry.key); });
      if (policy == files.begin() + static_cast<std::ptrdiff_t>(file)) continue;
      warnings.push_back({file, entry.line,
                          SettingName(entry.section, entry.key) + "=" +
                              Printable(*ini.Value(entry.section, entry.key)) +
                              " is ignored: the administrator's " + policy->file->path + " sets it in line " +
                              std::to_string(policy->ini.LineOf(entry.section, entry.key))});
    }
  }
}

// Files the settings name that are not there.
void CheckFiles(const Configuration& config, Reader& reader) {
  const Settings& s = config.settings;
  if (!s.BDateiPfad.empty() && !FileExists(s.BDateiPfad)) {
    reader.Warn("Programm", "Balance Datei", ": " + Printable(s.BDateiPfad) + " does not exist");
  }
  const std::pair<const char*, const std::string*> icons[] = {{"Icon-Datei-Gruen", &s.IconDateiGruen},
                                                              {"Icon-Datei-Gelb", &s.IconDateiGelb},
                                                              {"Icon-Datei-Rot", &s.IconDateiRot}};
  for (const auto& [key, name] : icons) {
    if (!name->empty() && IconFilePath(FolderOf(config, key), *name).empty()) {
      reader.Warn("Programm", key, ": " + Printable(*name) + " does not exist in the configuration folder");
    }
  }
}

// The files found: the first of the layer Alone by itself, else every other one there is.
std::vector<ConfigFile> FilesFound(const std::vector<ConfigPlace>& places, Configuration& config) {
  std::vector<ConfigFile> found;
  for (const ConfigPlace& place : places) {
    const std::string path = place.folder + kFileName;
    config.searched.push_back(path);
    if (!FileExists(path)) continue;
    if (place.layer == ConfigLayer::Alone) return {{path, place.layer}};
    found.push_back({path, place.layer});
  }
  return found;
}

// The warnings in the order of the files, each file's in line order, the file named when
// there are several.
std::vector<std::string> WarningLines(std::vector<Warning> warnings, const std::vector<ConfigFile>& files) {
  std::ranges::stable_sort(warnings, {}, [](const Warning& w) { return std::pair(w.file, w.line); });
  std::vector<std::string> lines;
  for (const Warning& w : warnings) {
    std::string line = files.size() > 1 ? files[w.file].path + (w.line != 0 ? ", " : ": ") : std::string();
    if (w.line != 0) line += "line " + std::to_string(w.line) + ": ";
    lines.push_back(line + w.text);
  }
  return lines;
}

}  // namespace

Configuration ReadConfiguration(const std::vector<ConfigPlace>& places, const RegionalSettings& regional,
                                const UserFolders& user) {
  Configuration config;
  // Without any place the bare name is reported, never looked up in the current folder.
  config.files = places.empty() ? std::vector<ConfigFile>{} : FilesFound(places, config);
  if (places.empty()) config.searched.emplace_back(kFileName);
  config.fileFound = !config.files.empty();
  if (!config.fileFound) {
    config.settings.KonfigDateiPfad = config.searched.front();
    config.missingMessage = "Konfigurations-Datei nicht gefunden:";
    for (const std::string& path : config.searched) config.missingMessage += "\r\n" + path;
    return config;
  }
  config.settings.KonfigDateiPfad = config.files.front().path;
  std::vector<Warning> warnings;
  std::vector<ReadFile> files;
  for (const ConfigFile& found : config.files) {
    // A file that exists but cannot be read counts as an empty one.
    const TextFile text = ReadTextLines(found.path);
    if (text.status != TextFileStatus::Ok) {
      warnings.push_back({files.size(), 0, "the file cannot be read: it sets nothing"});
    }
    files.push_back({&found, IniFile(text.text)});
  }
  const Layers layers(files);
  Reader reader(layers, config, warnings);
  ReadProgramm(reader, regional, user, config);
  ReadDesktop(reader, config.settings);
  for (std::size_t file = 0; file < files.size(); ++file) {
    for (LayoutWarning& warning : LayoutWarnings(files[file].ini))
      warnings.push_back({file, warning.line, std::move(warning.text)});
  }
  CheckOverrides(files, warnings);
  CheckFiles(config, reader);
  config.warnings = WarningLines(std::move(warnings), config.files);
  if (config.settings.DebugOrLog) {
    for (const ConfigFile& file : config.files) {
      if (&file != &config.files.front()) config.KonfigMeldung += "\r\n";
      config.KonfigMeldung += "Konfig-Datei " + file.path + " geladen.";
    }
  }
  return config;
}

std::string FolderOf(const Configuration& config, std::string_view key) {
  const auto entry = std::ranges::find_if(
      config.report, [key](const SettingReport& e) { return e.section == "Programm" && e.key == key; });
  const std::string& path =
      entry != config.report.end() && !entry->file.empty() ? entry->file : config.searched.front();
  return path.substr(0, path.size() - std::string_view(kFileName).size());
}

std::string IconFilePath(const std::string& folder, const std::string& name) {
  // The empty name is turned away first, since the folder alone would otherwise be looked up. The
  // folder must end with its delimiter, as the two texts are simply joined.
  if (name.empty() || !FileExists(folder + name)) return {};
  return folder + name;
}

}  // namespace qm
