// The yardstick of the start-up benchmark: the least Qt 6 Widgets program that opens a
// window of the main window's size. startup_bench launches it beside the real program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare Window");
  window.resize(294, 408);
  window.show();
  return app.exec();
}
