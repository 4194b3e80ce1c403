#pragma once

#include <QIcon>

namespace qm {

// The program's icon for every window: the icon theme's "quotamelder" where the program is
// installed, else the same pictures built into the program.
QIcon ProgramIcon();

}  // namespace qm
