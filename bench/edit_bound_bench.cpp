// SPDX-License-Identifier: MIT
// What a long text costs an edit box: the time to set it, to type one more character into
// it and to copy it, each with the repaint that follows, and the memory it adds. The box
// lays out and shapes its whole text on every repaint, so the cost grows with the text;
// this measures where it stops being a moment. Every length runs in a fresh process, so
// that one length's peak memory does not hide the next one's.
//
//   edit_bound_bench [LENGTH...]     (default: 1024 to 1048576, doubling)
//
// Prints one line a length: "length N set S ms type T ms copy C ms growth G KiB", the
// times the slowest of five tries. Run it on the platform the program uses (xcb on a real
// or virtual X server); scripts/bench.sh runs it on Xvfb.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "widgets/edit.h"

namespace {

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

template <typename F>
double SlowestMs(F&& step) {
  double worst = 0;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer timer;
    timer.start();
    step();
    worst = std::max(worst, static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return worst;
}

int Measure(int length) {
  int argc = 1;
  char name[] = "edit_bound_bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  // The program's box: its font and size.
  QWidget window;
  window.resize(200, 60);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  window.setFont(font);
  auto* box = new widgets::Edit(&window);
  box->setMaxLength(32767 * 1024);  // unlimited for the measurement, whatever the default
  box->setGeometry(8, 16, 108, 25);
  window.show();
  QApplication::processEvents();
  box->setFocus();
  QApplication::processEvents();

  const long before = PeakRssKib();
  const QString text(length, QLatin1Char('1'));
  const QString other(length, QLatin1Char('2'));
  bool flip = false;
  const double set_ms = SlowestMs([&] {
    box->ReplaceText((flip = !flip) ? text : other);
    box->repaint();
    QApplication::processEvents();
  });
  const double type_ms = SlowestMs([&] {
    box->end(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(box, &release);
    box->repaint();
    QApplication::processEvents();
  });
  const double copy_ms = SlowestMs([&] {
    box->selectAll();
    box->copy();
    box->repaint();
    QApplication::processEvents();
    box->deselect();
  });
  const long growth = PeakRssKib() - before;
  std::printf("length %d set %.1f ms type %.1f ms copy %.1f ms growth %ld KiB\n", length, set_ms, type_ms,
              copy_ms, growth);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> lengths;
  for (int i = 1; i < argc; ++i) lengths.push_back(std::atoi(argv[i]));
  if (lengths.empty())
    for (int n = 1024; n <= 1024 * 1024; n *= 2) lengths.push_back(n);
  for (const int n : lengths) {
    const pid_t pid = fork();
    if (pid == 0) _exit(Measure(n));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return 1;
  }
  return 0;
}
