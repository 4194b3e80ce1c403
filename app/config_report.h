#pragma once

#include <string>

#include "app/configuration.h"

namespace qm {

// The administrator's view of one configuration step: the places searched, the file read,
// every effective setting with its source, and every warning.
std::string ConfigReportText(const Configuration& config);

// 0 when a file was read and nothing was warned about, else 1.
int ConfigReportStatus(const Configuration& config);

}  // namespace qm
