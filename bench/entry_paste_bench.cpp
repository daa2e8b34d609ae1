// SPDX-License-Identifier: MIT
// What a paste into the number entry costs, end to end: the real main window bound to its
// handlers, the clipboard owned by another program (xclip), the paste key sent to the
// entry, and the time until the entry holds the pasted text and has been repainted. A
// whole box of digits against ten digits; the key filter weighs the text in one pass, so
// the whole box costs little more than the layout of its text.
//
//   entry_paste_bench [RUNS]     (default 15)
//
// Prints "length N median M ms" for 10 and for the box's bound, the time of the weighing
// alone for both ("weigh 10 A us weigh N B us"), and a last line "ratio R" of the end-to-end
// medians. Needs an X server ($DISPLAY) and xclip; scripts/bench.sh runs it on Xvfb.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/application.h"
#include "widgets/beep.h"
#include "widgets/widgets.h"
#include "window/qt/form1_window.h"
#include "window/tform1.h"

namespace {

// xclip owning the clipboard with `text`, serving every request until it is ended.
pid_t OwnClipboard(const std::string& text) {
  int in[2];
  if (pipe(in) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    close(in[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(in[1]);
    execlp("xclip", "xclip", "-quiet", "-loops", "0", "-selection", "clipboard", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  if (write(in[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(1);
  close(in[1]);
  // Owned once another client sees the text.
  for (int i = 0;
       i < 200 && QGuiApplication::clipboard()->text().size() != static_cast<qsizetype>(text.size()); ++i)
    usleep(20000);
  return pid;
}

double MedianMs(QLineEdit* entry, const std::string& digits, int runs) {
  const pid_t owner = OwnClipboard(digits);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    entry->clear();
    entry->repaint();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(entry, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(entry, &release);
    while (entry->text().size() != static_cast<qsizetype>(digits.size())) {
      if (timer.elapsed() > 10000) {
        std::fprintf(stderr, "entry_paste_bench: the paste of %zu digits did not arrive (%lld there)\n",
                     digits.size(), static_cast<long long>(entry->text().size()));
        std::exit(1);
      }
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    entry->repaint();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  kill(owner, SIGTERM);
  waitpid(owner, nullptr, 0);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  shell::TApplication app("entry_paste_bench");
  widgets::SetUpWidgets(app.QtApp());
  int beeps = 0;
  widgets::SetBeepHandler([&beeps] { ++beeps; });
  Form1Window window(app);
  TForm1 form(window.Ops());
  window.Bind(form);
  window.show();
  QApplication::processEvents();
  auto* entry = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  if (entry == nullptr) return 1;
  entry->setFocus();
  QApplication::processEvents();

  const double short_ms = MedianMs(entry, std::string(10, '7'), runs);
  std::printf("length 10 median %.2f ms\n", short_ms);
  const auto whole = static_cast<std::size_t>(entry->maxLength());  // the whole box
  const double whole_ms = MedianMs(entry, std::string(whole, '7'), runs);
  std::printf("length %zu median %.2f ms\n", whole, whole_ms);
  // The key filter's share: the weighing alone, which must grow no faster than the text.
  const auto weigh_us = [&form](std::size_t length) {
    const std::string digits(length, '7');
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100; ++i) form.Edit1Admits("", "", "", digits);
    return static_cast<double>(timer.nsecsElapsed()) / 1e3 / 100;
  };
  std::printf("weigh 10 %.2f us weigh %zu %.2f us\n", weigh_us(10), whole, weigh_us(whole));
  std::printf("ratio %.2f\n", whole_ms / short_ms);
  return beeps == 0 ? 0 : 1;
}
