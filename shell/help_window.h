// SPDX-License-Identifier: MIT
// The help window: a modeless window of our own that shows one topic of the help file.
//
// The help file is UTF-8 text in a format of our own, one file holding numbered topics:
//
//   Lines before the first topic header describe the file and are never shown.
//   @topic 100 Title of the topic
//   The topic's text: every line up to the next topic header or the end of the file.
//
// The window wraps the text to its width: lines that follow each other make one paragraph,
// a blank line separates paragraphs, and a line that starts with "- " (indentation
// allowed) is a list item on a line of its own.
//
// A topic header is a line that starts with "@topic", then one or more blanks, the topic's
// context number (decimal, optionally signed, within a 32-bit int), and optionally blanks
// and the title. Lines may end in LF or CR LF. When two topics share a number the first
// one counts. A file or topic that cannot be found is reported inside the help window.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "shell/window_room.h"

class QLabel;
class QPlainTextEdit;

namespace shell {

struct HelpTopic {
  int context = 0;
  std::string title;  // UTF-8
  std::string text;   // UTF-8: paragraphs apart by "\n\n", list items by "\n"
};

// The topic with this context number in the text of a help file; nothing when there is none.
std::optional<HelpTopic> FindHelpTopic(std::string_view file_text, int context);

// The window opens inside the work area of its screen, made smaller where its size at the
// screen's scale would not fit there (its text then scrolls), and Escape closes it.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // `main_window`: the window whose screen the help window opens on, inside its work area.
  explicit HelpWindow(QWidget* parent = nullptr, const QWidget* main_window = nullptr);

  // Reads the help file afresh and shows topic `context`, or why it cannot be shown; then
  // brings the window up without making it modal.
  void ShowTopic(const std::string& help_file, int context);

  // What the window shows: the heading and the text below it.
  QString Heading() const;
  QString Body() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Display(const QString& heading, const QString& body);
  // Makes the window as small as leaves it inside the work area with `frame` around it.
  void FitInRoom(QMargins frame);
  QMargins GuessedFrame() const;

  QLabel* heading_;
  QPlainTextEdit* body_;
  QPointer<const QWidget> main_window_;
  WorkAreaPlacement placement_;
  bool placed_ = false;  // placed at its first showing; later the user's place stays
};

}  // namespace shell
