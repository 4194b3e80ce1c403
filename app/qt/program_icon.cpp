#include "app/qt/program_icon.h"

#include <QDir>

namespace qm {

QIcon ProgramIcon() {
  // The pictures in their sizes; the SVG among them is read only where Qt has its SVG plug-in.
  QIcon builtIn;
  const QDir pictures(QStringLiteral(":/icons"));
  for (const QString& name : pictures.entryList(QDir::Files)) builtIn.addFile(pictures.filePath(name));
  return QIcon::fromTheme(QStringLiteral("quotamelder"), builtIn);
}

}  // namespace qm
