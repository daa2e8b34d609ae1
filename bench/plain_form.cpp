// SPDX-License-Identifier: MIT
// The start-up benchmark's floor: a plain Qt 6 Widgets form with the main window's 27
// controls, each the toolkit's plain widget of its kind, at the place, with the text and in
// the font that the main window gives it (window/form1_layout.h), and nothing else: no
// settings read, no bus asked, no palette, no style or placement of its own, no handler.
// What the program costs above it is what its logic and its following of the desktop cost.
// startup_bench launches it beside the real program.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <string_view>

#include "window/form1_layout.h"

namespace {

// The main window's fonts, by their character height in pixels ("Arial" is Liberation Sans
// through fontconfig).
QFont Arial(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The controls with a font of their own, as the main window gives it them.
void SetOwnFont(std::string_view name, QWidget& control) {
  if (name == "Label3") control.setFont(Arial(19));
  if (name == "Edit1") control.setFont(Arial(15));
  if (name == "User") control.setFont(Arial(16, true));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Plain Form"));
  window.setFont(Arial(12));
  std::map<std::string_view, QWidget*> by_name;
  for (const form1::ControlDef& def : form1::kControls) {
    QWidget* parent = def.parent ? by_name.at(def.parent) : &window;
    // The layout's texts are Windows-1252; all of them are ASCII.
    const QString text = QString::fromLatin1(def.text);
    QWidget* control = nullptr;
    switch (def.kind) {
      case form1::Kind::GroupBox:
        control = new QGroupBox(text, parent);
        break;
      case form1::Kind::Button:
        control = new QPushButton(text, parent);
        break;
      case form1::Kind::Label:
        control = new QLabel(text, parent);
        break;
      case form1::Kind::Edit:
        control = new QLineEdit(text, parent);
        break;
      case form1::Kind::SpeedButton: {
        auto* button = new QToolButton(parent);
        button->setText(text);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        control = button;
        break;
      }
    }
    control->setGeometry(def.left, def.top, def.width, def.height);
    SetOwnFont(def.name, *control);
    by_name[def.name] = control;
  }
  // The main window's client area (Form1Window::kClientSize).
  window.resize(286, 381);
  window.show();
  return app.exec();
}
