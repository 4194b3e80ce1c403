#pragma once

#include <string>
#include <vector>

namespace qm {

class TRPCCall;

// The most entries one "askDatas" call brings to the dialog; further ones are not read.
inline constexpr int kMaxAsk = 100;

// One line of the data-entry dialog: its prompt, the variable's name, the value (the user's
// input once the dialog has closed), and whether it is typed masked.
struct AskEntry {
  std::string label;
  std::string name;
  std::string value;
  bool masked = false;
};

// The entries 1..AskAnz of a decoded "askDatas" call. Only the entry named "password", byte
// for byte, is masked.
std::vector<AskEntry> AskEntries(const TRPCCall& call);

}  // namespace qm
