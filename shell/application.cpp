// SPDX-License-Identifier: MIT
#include "shell/application.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "base/exceptions.h"
#include "base/user_environment.h"
#include "shell/help_window.h"
#include "shell/window_room.h"
#include "text/caption.h"
#include "text/qtext.h"

namespace shell {

TApplication* Application = nullptr;

namespace {

// Nothing is logged in normal use: Qt's debug, info and warning messages are
// dropped; what it calls critical or fatal still reaches standard error.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  const QByteArray text = message.toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
  if (type == QtFatalMsg) std::abort();
}

// Asked for, Qt's messages reach standard error as in any Qt program: each one
// that its logging rules let through, in the form of QT_MESSAGE_PATTERN.
void PrintQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
  std::fflush(stderr);
  if (type == QtFatalMsg) std::abort();
}

std::string MessageOf(const std::exception& error) {
  if (const auto* e = dynamic_cast<const base::Exception*>(&error)) return e->Message();
  return error.what();
}

// The message box for an error. It always fits the screen: Qt wraps a long message
// but lets the box grow as tall as the text, OK out of sight; here a message taller than
// the screen can show is cut, at a word where it has one, and ends in an ellipsis. Ctrl+C
// still copies the whole message.
class ErrorBox : public QMessageBox {
 public:
  ErrorBox(const QString& caption, const QString& text, const QWidget* over)
      : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok),
        message_(text),
        over_(over),
        placement_(over, true) {
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    // The box belongs to the main window, as the platform's message box does: the desktop
    // keeps it above that window, and a Wayland compositor, which places every window
    // itself, centres it there. (A parent widget would pass it the window's fonts.)
    if (over && over->isVisible() && over->windowHandle()) {
      create();
      windowHandle()->setTransientParent(over->windowHandle());
    }
  }

 protected:
  // Windows' layout of a copied message box, without the blanks that Qt's own
  // copy puts after each button.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      const QString dashes = QStringLiteral("---------------------------\n");
      QString copied = dashes + windowTitle() + u'\n' + dashes + message_ + u'\n' + dashes;
      for (const QAbstractButton* b : buttons()) copied += text::DrawnCaption(b->text()) + u'\n';
      copied += dashes;
      QGuiApplication::clipboard()->setText(copied);
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

  bool event(QEvent* event) override {
    const bool result = QMessageBox::event(event);
    placement_.AfterEvent(*this, *event);
    return result;
  }

  // Qt sizes the box to its text as it shows it; then it is fitted to the screen.
  // The window system's own show events (a box mapped again, restored) leave it where it is.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (!event->spontaneous()) FitScreen();
  }

 private:
  // The first `length` characters of the message, cut back to the end of a word when the
  // cut falls inside one that began earlier, with an ellipsis.
  QString Shortened(qsizetype length) const {
    QString shown = message_.left(length);
    const auto blank = [](QChar c) { return c.isSpace(); };
    if (length < message_.size() && !blank(message_[length]) && !shown.isEmpty() && !blank(shown.back())) {
      const auto last = std::find_if(shown.crbegin(), shown.crend(), blank);
      if (last != shown.crend()) shown.truncate(static_cast<qsizetype>(shown.crend() - last));
    }
    while (!shown.isEmpty() && blank(shown.back())) shown.chop(1);
    return shown + QChar(0x2026);
  }

  void FitScreen() {
    const bool over_main = over_ && over_->isVisible();
    const QScreen* shown_on = over_main ? over_->screen() : screen();
    if (!shown_on) return;
    const QRect screen_room = shown_on->availableGeometry();
    const QMargins frame = placement_.ExpectFrame(*this);
    const QRect room = screen_room - frame;
    const auto fits = [&] { return height() <= room.height() && width() <= room.width(); };
    if (!fits()) {
      // The longest beginning of the message that fits, found by halving.
      qsizetype low = 0;
      qsizetype high = message_.size();
      while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        setText(Shortened(mid));
        if (fits()) {
          low = mid;
        } else {
          high = mid - 1;
        }
      }
      setText(Shortened(low));
    }
    // Placed for its first size: centred over the main window, inside the work area.
    placement_.Place(*this);
  }

  QString message_;
  QPointer<const QWidget> over_;
  WorkAreaPlacement placement_;
};

// Ends the message loop once the main window has closed, even while other windows of the
// program (help) are still open: the one way the program ends when its main window closes
// (Qt's own quit on the last window's close is off).
class MainWindowCloseWatch : public QObject {
 public:
  MainWindowCloseWatch(QWidget& window, TApplication& app) : QObject(&window), window_(&window), app_(app) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Close) {
      // Whether the close was accepted is known only after the window has handled it.
      QTimer::singleShot(0, this, [this] {
        if (window_ && !window_->isVisible()) app_.Terminate();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  TApplication& app_;
};

}  // namespace

namespace {

// Whether the user asked for Qt's diagnostics: QT_LOGGING_RULES, QT_DEBUG_PLUGINS
// or QT_MESSAGE_PATTERN is set. Then its messages reach standard error as in any Qt
// program; otherwise only its critical and fatal ones do.
bool QtDiagnosticsAsked() {
  for (const char* name : {"QT_LOGGING_RULES", "QT_DEBUG_PLUGINS", "QT_MESSAGE_PATTERN"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

namespace {

// The text of the error box for a message: a period appended when the message is not
// empty and its last character, by unsigned code, lies above ".".
std::string ErrorBoxText(const std::string& message) {
  std::string text = message;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text.push_back('.');
  return text;
}

}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& text, const QWidget* over) {
  ErrorBox box(text::QStringFromCp1252(caption), text::QStringFromCp1252(text), over);
  box.exec();
}

struct TApplication::Impl {
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::string program_name;
  std::unique_ptr<QApplication> qapp;
  std::unique_ptr<HelpWindow> help;
  QPointer<QWidget> main_window;
};

TApplication::TApplication(const char* program_name, const std::string& qpa_platform)
    : impl_(std::make_unique<Impl>()) {
  qInstallMessageHandler(QtDiagnosticsAsked() ? PrintQtMessages : DropQtMessages);
  impl_->program_name = program_name;
  impl_->argv[0] = impl_->program_name.data();
  // Qt reads its platform from the environment only while it starts; then the user's
  // value is back, and programs that we start get it in any case (base::UserEnvironment).
  if (!qpa_platform.empty()) base::SetOwnEnv("QT_QPA_PLATFORM", qpa_platform);
  impl_->qapp = std::make_unique<QApplication>(impl_->argc, impl_->argv);
  // The main window's close watch (Run) ends the program, and nothing else: no window, help
  // included, needs to tell Qt that its closing does not.
  QApplication::setQuitOnLastWindowClosed(false);
  base::RestoreUserEnv("QT_QPA_PLATFORM");
  // QApplication set the whole C locale from the environment; our number code is
  // locale-free, but nothing else may read "1,5" either.
  std::setlocale(LC_NUMERIC, "C");
  Application = this;
}

TApplication::~TApplication() {
  HelpQuit();
  impl_->help.reset();
  Application = nullptr;
}

QApplication& TApplication::QtApp() { return *impl_->qapp; }

void TApplication::SetDesktopEntry(const std::string& desktop_entry_id) {
  QGuiApplication::setDesktopFileName(QString::fromStdString(desktop_entry_id));
}

void TApplication::SetTitle(const std::string& title) { title_ = title; }
void TApplication::SetHelpFile(const std::string& path) { help_file_ = path; }

bool TApplication::ShowHelpTopic(int context) {
  if (help_file_.empty()) return false;
  if (!impl_->help) impl_->help = std::make_unique<HelpWindow>(nullptr, impl_->main_window.data());
  impl_->help->ShowTopic(help_file_, context);
  return true;
}

void TApplication::HelpQuit() {
  if (impl_->help) impl_->help->close();
}

HelpWindow* TApplication::Help() const { return impl_->help.get(); }

void TApplication::ReportError(const std::exception& error) {
  ShowErrorBox(title_, ErrorBoxText(MessageOf(error)), impl_->main_window.data());
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    try {
      ReportError(e);
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may leave the guard
      // Showing the box failed (out of memory); the program goes on all the same.
    }
  } catch (...) {
    try {
      ReportError(base::Exception(""));
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may leave the guard
    }
  }
}

int TApplication::Run(QWidget& main_window) {
  new MainWindowCloseWatch(main_window, *this);
  impl_->main_window = &main_window;
  main_window.show();
  return QApplication::exec();
}

void TApplication::Terminate() { QApplication::exit(0); }

}  // namespace shell
