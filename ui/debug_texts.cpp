/*
 * Builds the texts of the debug window from the values passed in, keeping no state and touching
 * neither files nor the window. ConfigurationLines() returns one string per line, while the
 * messages of several lines carry \r\n inside a single string.
 */
#include "ui/debug_texts.h"

#include "base/text.h"

namespace qm {

namespace {

// Debug and MenueInfo as stored; DebugOrLog is 1 with a log file, else what Debug holds.
std::int64_t DebugOrLogNumber(const Settings& settings) {
  return settings.logDateiPfad.empty() ? std::int64_t{settings.Debug} : 1;
}

}  // namespace

std::string HexColour(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(10, '0');
  // Takes four bits at a time from the low end; eight steps use up the 32 bits and leave the two
  // leading zeros, so 0x80000001 gives 0080000001.
  for (int i = 9; i >= 2; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xFu];
    value >>= 4;
  }
  return text;
}

std::vector<std::string> ConfigurationLines(const Settings& settings, std::int32_t druckQuota) {
  return {
      std::string(kDashLine),
      "   DefClientIP := " + settings.DefClientIP,
      "   LTCP-Port   := " + Decimal(settings.LTCPPort),
      "   BWarning    := " + Decimal(settings.BWarning),
      "   BDateiPfad  := " + settings.BDateiPfad,
      "   Debug       := " + Decimal(settings.Debug),
      "   DebugOrLog  := " + Decimal(DebugOrLogNumber(settings)),
      "   logDateiPfad:= " + settings.logDateiPfad,
      "   MenueInfo   := " + Decimal(settings.MenueInfo),
      "   DesktopInfo := " + Decimal(settings.DesktopInfo),
      "   DruckQuota  := " + Decimal(druckQuota),
      std::string(kDashLine),
  };
}

std::string MissingFileText(std::string_view fileKind, std::string_view path) {
  std::string text = "Fehler, die ";
  text += fileKind;
  text += " \r\n";
  text += path;
  text += "\r\nexistiert nicht!";
  return text;
}

std::string BalanceSetText(std::string_view path, std::int32_t druckQuota) {
  std::string text = "Balance-Datei ";
  text += path;
  text += " gesetzt\r\nerkannte DruckQuota = ";
  text += Decimal(druckQuota);
  return text;
}

// With an empty address the text ends after the heading's line break.
std::string LocalIPText(std::string_view localIP) {
  std::string text = "Die IP(s) des Computers lautet: \r\n";
  text += localIP;
  return text;
}

}  // namespace qm
