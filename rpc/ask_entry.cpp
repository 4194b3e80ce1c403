/*
 * Turns the call's parallel, 1-based arrays into self-contained entries that stay usable after the
 * call record is gone.
 */
#include "rpc/ask_entry.h"

#include <algorithm>

#include "rpc/rpc_call.h"

namespace qm {

std::vector<AskEntry> AskEntries(const TRPCCall& call) {
  std::vector<AskEntry> entries;
  // An AskAnz of -1 yields no entries, 250 yields 100.
  const int count = std::clamp(call.AskAnz, 0, kMaxAsk);
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    entries.push_back({call.AskLabel[i], call.AskName[i], call.AskValue[i], call.AskName[i] == "password"});
  }
  return entries;
}

}  // namespace qm
