// SPDX-License-Identifier: MIT
// The yardsticks of the start-up benchmark: the least Qt 6 Widgets program that opens a
// window of the main window's size, and the same window showing
// one line of text (built as bare_text_window), which makes Qt load fontconfig and a font as
// any window with text must. startup_bench launches them beside the real program.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#ifndef BARE_WINDOW_TEXT
#define BARE_WINDOW_TEXT 0
#endif

int main(int argc, char** argv) {
  constexpr bool text = BARE_WINDOW_TEXT != 0;
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(text ? "Bare Text Window" : "Bare Window");
  window.resize(294, 408);
  if (text) new QLabel("The decimal Symbol is the .", &window);
  window.show();
  return app.exec();
}
