#include "platform/application.h"

#include <clocale>

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include "platform/exceptions.h"
#include "platform/qtext.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

// Nothing is logged in normal use.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) std::abort();
}

// Windows adds a period to a message whose last character lies above ".".
std::string WithPeriod(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text.push_back('.');
  return text;
}

std::string MessageOf(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error)) return e->Message();
  return error.what();
}

}  // namespace

struct TApplication::Impl {
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::string program_name;
  std::unique_ptr<QApplication> qapp;
};

TApplication::TApplication(const char* program_name) : impl_(std::make_unique<Impl>()) {
  qInstallMessageHandler(DropQtMessages);
  impl_->program_name = program_name;
  impl_->argv[0] = impl_->program_name.data();
  impl_->qapp = std::make_unique<QApplication>(impl_->argc, impl_->argv);
  // QApplication set the whole C locale from the environment; our number code is
  // locale-free, but nothing else may read "1,5" either.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  Application = this;
}

TApplication::~TApplication() {
  Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) { title_ = title; }
void TApplication::SetHelpFile(const std::string& path) { help_file_ = path; }

bool TApplication::ShowHelpTopic(int) { return false; }

void TApplication::ReportError(const std::exception& error) {
  QMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(WithPeriod(MessageOf(error))),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    ReportError(e);
  } catch (...) {
    ReportError(std::runtime_error(""));
  }
}

int TApplication::Run(QWidget& main_window) {
  main_window.show();
  return QApplication::exec();
}

void TApplication::Terminate() { QApplication::quit(); }

}  // namespace platform
