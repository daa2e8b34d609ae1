#include "platform/shell.h"

#include <QProcess>
#include <QStringList>

namespace platform {

void ShellOpen(const std::string& absolute_path) {
  // The path goes through unchanged as bytes of the file system, never through a shell.
  QProcess::startDetached(QStringLiteral("xdg-open"),
                          QStringList{QString::fromLocal8Bit(absolute_path.data(),
                                                             static_cast<qsizetype>(absolute_path.size()))});
}

}  // namespace platform
