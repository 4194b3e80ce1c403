#pragma once

#include <string>

#include "quota/quota_tracker.h"

namespace qm {

// What reading the balance file came to.
struct BalanceFileOutcome {
  bool found = false;   // DruckQuota now holds the file's balance
  std::string message;  // the warning or error to report when nothing was found; empty otherwise
};

// Reads the balance file at the path (at most its first MiB) into the tracker's DruckQuota.
// An empty path reads nothing and has nothing to report.
BalanceFileOutcome ReadBalanceFile(const std::string& path, QuotaTracker& tracker);

}  // namespace qm
