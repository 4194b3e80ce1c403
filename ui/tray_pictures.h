#pragma once

#include <QIcon>
#include <string>

#include "quota/quota_tracker.h"

namespace qm {

// The program's own euro sign for each light, drawn at every usual tray size.
QIcon BuiltInTrayIcon(TrafficLight light);

// A configured picture file (ICO, PNG, ...); the null icon when it holds no readable image.
QIcon LoadTrayPicture(const std::string& path);

}  // namespace qm
