// SPDX-License-Identifier: MIT
#include "widgets/window_names.h"

#include <QGuiApplication>

#include "text/qtext.h"
#include "x11/window_properties.h"

namespace widgets {

// Decodes the program's Windows-1252 names to QString before the x11 helpers set them on a window;
// the desktop entry comes from QGuiApplication instead.
void SetX11IconName(QWidget& window, const std::string& name) {
  x11::SetIconName(window, text::QStringFromCp1252(name));
}

void SetX11Class(QWidget& window, const std::string& instance, const std::string& class_name) {
  x11::SetClass(window, text::QStringFromCp1252(instance), text::QStringFromCp1252(class_name));
}

void SetX11DesktopEntry(QWidget& window) {
  const QString entry = QGuiApplication::desktopFileName();
  // An empty desktop file name leaves the window's property as it is.
  if (!entry.isEmpty()) x11::SetDesktopEntry(window, entry);
}

}  // namespace widgets
