#include "platform/application.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/exceptions.h"
#include "platform/help_window.h"
#include "platform/qtext.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

// Nothing is logged in normal use: the toolkit's debug, info and warning messages are
// dropped; what it calls critical or fatal still reaches standard error.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  const QByteArray text = message.toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
  if (type == QtFatalMsg) std::abort();
}

std::string MessageOf(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error)) return e->Message();
  return error.what();
}

// A button's caption as the user reads it: single "&" marks an accelerator and is not shown.
QString WithoutAccelerators(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

class ErrorBox : public QMessageBox {
 public:
  ErrorBox(const QString& caption, const QString& text)
      : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok) {
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
  }

 protected:
  // Windows' layout of a copied message box, without the blanks that the toolkit's own
  // copy puts after each button.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      const QString dashes = QStringLiteral("---------------------------\n");
      QString copied = dashes + windowTitle() + u'\n' + dashes + text() + u'\n' + dashes;
      for (const QAbstractButton* b : buttons()) copied += WithoutAccelerators(b->text()) + u'\n';
      copied += dashes;
      QGuiApplication::clipboard()->setText(copied);
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
};

// Ends the message loop once the main window has closed, even while other windows of the
// program (help) are still open.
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

std::string ErrorBoxText(const std::string& message) {
  std::string text = message;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text.push_back('.');
  return text;
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  ErrorBox box(ToQString(caption), ToQString(text));
  box.exec();
}

struct TApplication::Impl {
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::string program_name;
  std::unique_ptr<QApplication> qapp;
  std::unique_ptr<HelpWindow> help;
};

TApplication::TApplication(const char* program_name, const std::string& qpa_platform)
    : impl_(std::make_unique<Impl>()) {
  qInstallMessageHandler(DropQtMessages);
  impl_->program_name = program_name;
  impl_->argv[0] = impl_->program_name.data();
  // The toolkit reads its platform from the environment only while it starts; programs
  // that we start later get the environment as the user set it.
  const char* const users = std::getenv("QT_QPA_PLATFORM");
  const std::optional<std::string> saved = users ? std::optional<std::string>(users) : std::nullopt;
  if (!qpa_platform.empty()) setenv("QT_QPA_PLATFORM", qpa_platform.c_str(), 1);
  impl_->qapp = std::make_unique<QApplication>(impl_->argc, impl_->argv);
  if (!qpa_platform.empty()) {
    if (saved)
      setenv("QT_QPA_PLATFORM", saved->c_str(), 1);
    else
      unsetenv("QT_QPA_PLATFORM");
  }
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
  if (!impl_->help) impl_->help = std::make_unique<HelpWindow>();
  impl_->help->ShowTopic(help_file_, context);
  return true;
}

void TApplication::HelpQuit() {
  if (impl_->help) impl_->help->close();
}

HelpWindow* TApplication::Help() const { return impl_->help.get(); }

void TApplication::ReportError(const std::exception& error) {
  ShowErrorBox(title_, ErrorBoxText(MessageOf(error)));
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    try {
      ReportError(e);
    } catch (...) {
      // Showing the box failed (out of memory); the program goes on all the same.
    }
  } catch (...) {
    try {
      ReportError(Exception(""));
    } catch (...) {
    }
  }
}

int TApplication::Run(QWidget& main_window) {
  new MainWindowCloseWatch(main_window, *this);
  main_window.show();
  return QApplication::exec();
}

void TApplication::Terminate() { QApplication::exit(0); }

}  // namespace platform
