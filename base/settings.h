#pragma once

#include <cstdint>
#include <string>

namespace qm {

// Until the administrator names the print server, only this workstation may call.
inline constexpr const char* kDefaultClientIP = "127.0.0.1";
// The colour code that stands for the system colour of the desktop background.
inline constexpr std::uint32_t kClBackground = 0x80000001u;

// Every setting of quotamelder.ini, filled once at start-up. Colours are platform colour
// values: red in the lowest byte, then green, then blue; kClBackground for the desktop colour.
struct Settings {
  std::string KonfigDateiPfad;
  std::string DefClientIP;
  std::int32_t LTCPPort = 0;
  std::int32_t BWarning = 0;
  std::string BDateiPfad;
  std::uint8_t Debug = 0;  // the low eight bits of the configured number; on when not 0
  std::string logDateiPfad;
  std::uint32_t logDateiMaxMB = 0;  // the log file's size limit in MiB; 0: none
  bool DebugOrLog = false;
  std::uint8_t AlleErlauben = 0;
  bool Tolerant = false;
  std::string IconDateiGruen;
  std::string IconDateiGelb;
  std::string IconDateiRot;
  std::uint8_t MenueInfo = 0;
  std::int32_t DesktopInfo = 0;
  std::int32_t XPos = 0;
  std::int32_t YPos = 0;
  std::uint32_t FontFarbe = 0xFFFFFF;
  std::uint32_t FensterFarbe = kClBackground;
  std::uint32_t FarbeGruen = 0;
  std::uint32_t FarbeGelb = 0;
  std::uint32_t FarbeRot = 0;

  // Field by field, every field: one added later is compared without being named here.
  bool operator==(const Settings&) const = default;
};

}  // namespace qm
