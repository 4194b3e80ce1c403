/*
 * Turns the ini file into a Configuration in which missing or unusable values are replaced by
 * defaults, so reading goes on after a bad entry. ReadConfiguration picks the file, then
 * ReadProgramm and ReadDesktop fill the settings section by section. Messages for the user are
 * collected in the result as text and not shown here. Folder and file name are joined as they
 * stand, so a folder must end with its separator.
 */
#include "app/settings.h"

#include "app/ini_file.h"
#include "app/int_conversion.h"
#include "app/log.h"
#include "app/text_file.h"
#include "quota/amounts.h"
#include "rpc/xml_help.h"

namespace qm {

namespace {

constexpr const char* kFileName = "quotamelder.ini";
constexpr std::int32_t kDefaultPort = 7654;
constexpr std::int32_t kWhite = 16777215;
constexpr std::int32_t kBadWindowColour = 16728128;

// A flag counts its low eight bits only, so 256 is off.
std::uint8_t Flag(const IniFile& ini, std::string_view section, std::string_view key) {
  return static_cast<std::uint8_t>(ini.ReadInteger(section, key, 0) & 0xFF);
}

// Colours are 32-bit patterns; a negative integer is the same bits.
std::uint32_t Colour(const IniFile& ini, std::string_view key, std::int32_t def) {
  return static_cast<std::uint32_t>(ini.ReadInteger("Desktop", key, def));
}

void ReadProgramm(const IniFile& ini, const RegionalSettings& regional, Configuration& config) {
  Settings& s = config.settings;
  const std::string clientIP = ini.ReadString("Programm", "ClientIP", kDefaultClientIP);
  if (ValidIP(clientIP)) {
    s.DefClientIP = clientIP;
  } else {
    // This assigns, while ReadConfiguration later appends its own line. ReadProgramm must
    // therefore run first, and the closing line end keeps the two messages apart.
    config.KonfigMeldung =
        "Fehler: Client IP ungültig: " + clientIP + ", setze auf " + kDefaultClientIP + "\r\n";
    s.DefClientIP = kDefaultClientIP;
  }
  s.LTCPPort = ini.ReadInteger("Programm", "Port", kDefaultPort);
  // Port 0 or 70000 becomes 7654 without a message, unlike a bad address.
  if (s.LTCPPort < 1 || s.LTCPPort > 65535) s.LTCPPort = kDefaultPort;
  s.BWarning = ToHundredths(ini.ReadString("Programm", "poorman", "2.00"), 2.0, regional);
  s.BDateiPfad = ini.ReadString("Programm", "Balance Datei", "");
  s.Debug = Flag(ini, "Programm", "debug");
  s.logDateiPfad = ini.ReadString("Programm", "logDatei", "");
  const std::int32_t logMax = ini.ReadInteger("Programm", "logDateiMaxMB", kDefaultLogDateiMaxMB);
  // A negative limit must be caught before the cast, which would turn -1 into 4294967295. Zero is
  // kept as it is.
  s.logDateiMaxMB = logMax < 0 ? kDefaultLogDateiMaxMB : static_cast<std::uint32_t>(logMax);
  // Derived from the two values read above, so it has to come after both. ReadConfiguration uses
  // it to decide whether to report the loaded file.
  s.DebugOrLog = s.Debug != 0 || !s.logDateiPfad.empty();
  s.AlleErlauben = Flag(ini, "Programm", "AlleErlauben");
  s.Tolerant = Flag(ini, "Programm", "Tolerant") != 0;
  s.IconDateiGruen = ini.ReadString("Programm", "Icon-Datei-Gruen", "");
  s.IconDateiGelb = ini.ReadString("Programm", "Icon-Datei-Gelb", "");
  s.IconDateiRot = ini.ReadString("Programm", "Icon-Datei-Rot", "");
}

void ReadDesktop(const IniFile& ini, Settings& s) {
  s.MenueInfo = Flag(ini, "Desktop", "Menue");
  s.DesktopInfo = ini.ReadInteger("Desktop", "Info", 0);
  s.XPos = ini.ReadInteger("Desktop", "XPos", -10);
  s.YPos = ini.ReadInteger("Desktop", "YPos", 10);
  const std::string font = ini.ReadString("Desktop", "FontFarbe", "");
  s.FontFarbe = font.empty() ? std::uint32_t{kWhite} : static_cast<std::uint32_t>(StrToIntDef(font, kWhite));
  const std::string window = ini.ReadString("Desktop", "FensterFarbe", "");
  // A missing window colour and an unreadable one end differently: no text gives kClBackground,
  // text that is no number gives kBadWindowColour. For the font both cases give white.
  s.FensterFarbe =
      window.empty() ? kClBackground : static_cast<std::uint32_t>(StrToIntDef(window, kBadWindowColour));
  s.FarbeGruen = Colour(ini, "gruen", 32768);
  s.FarbeGelb = Colour(ini, "gelb", 65535);
  s.FarbeRot = Colour(ini, "rot", 255);
}

}  // namespace

Configuration ReadConfiguration(const std::vector<std::string>& folders, const RegionalSettings& regional) {
  Configuration config;
  // The first folder that holds the file wins; files in later folders are not merged in.
  for (const std::string& folder : folders) {
    if (FileExists(folder + kFileName)) {
      config.settings.KonfigDateiPfad = folder + kFileName;
      config.fileFound = true;
      break;
    }
  }
  if (!config.fileFound) {
    // Without any folder the bare name is reported, never looked up in the current folder.
    const std::vector<std::string> places = folders.empty() ? std::vector<std::string>{""} : folders;
    // The path is filled in even without a file, naming the first place searched. The early return
    // leaves the other settings as Configuration constructs them, since the defaults of the two
    // read functions are not applied.
    config.settings.KonfigDateiPfad = places.front() + kFileName;
    config.missingMessage = "Konfigurations-Datei nicht gefunden:";
    for (const std::string& folder : places) config.missingMessage += "\r\n" + folder + kFileName;
    return config;
  }
  // A file that exists but cannot be read counts as an empty one: every default applies.
  const IniFile ini(ReadTextLines(config.settings.KonfigDateiPfad).text);
  ReadProgramm(ini, regional, config);
  ReadDesktop(ini, config.settings);
  if (config.settings.DebugOrLog)
    config.KonfigMeldung += "Konfig-Datei " + config.settings.KonfigDateiPfad + " geladen.";
  return config;
}

std::string IconFilePath(const std::string& folder, const std::string& name) {
  // An empty name is refused first, because the check would otherwise be made on the bare folder.
  if (name.empty() || !FileExists(folder + name)) return {};
  return folder + name;
}

}  // namespace qm
