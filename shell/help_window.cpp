// SPDX-License-Identifier: MIT
#include "shell/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <charconv>
#include <vector>

#include "base/strings.h"

namespace shell {
namespace {

constexpr std::string_view kHeader = "@topic";

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The context number and title of a topic header line; nothing for any other line.
std::optional<std::pair<int, std::string_view>> ParseHeader(std::string_view line) {
  if (line.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  std::string_view rest = line.substr(kHeader.size());
  if (rest.empty() || !IsBlank(rest.front())) return std::nullopt;
  rest = base::Trim(rest);
  std::string_view digits = rest;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int context = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), context);
  if (ec != std::errc() || end == digits.data()) return std::nullopt;
  const std::string_view after(end, static_cast<std::size_t>(digits.data() + digits.size() - end));
  if (!after.empty() && !IsBlank(after.front())) return std::nullopt;
  return std::make_pair(context, base::Trim(after));
}

bool IsBlankLine(std::string_view line) { return base::Trim(line).empty(); }

bool IsListItem(std::string_view line) { return base::Trim(line).substr(0, 2) == "- "; }

// Lines that follow each other make one paragraph; a blank line ends it, and a list item
// starts a line of its own, indentation kept.
std::string Reflow(const std::vector<std::string_view>& lines) {
  std::string text;
  bool in_paragraph = false;
  bool after_blank = false;
  for (const std::string_view line : lines) {
    if (IsBlankLine(line)) {
      after_blank = in_paragraph || after_blank;
      in_paragraph = false;
      continue;
    }
    const bool item = IsListItem(line);
    if (!text.empty()) {
      if (after_blank)
        text += "\n\n";
      else if (item)
        text += '\n';
      else
        text += ' ';
    }
    if (item) {
      std::string_view indent = line.substr(0, line.find('-'));
      text += indent;
    }
    text += base::Trim(line);
    in_paragraph = true;
    after_blank = false;
  }
  return text;
}

}  // namespace

std::optional<HelpTopic> FindHelpTopic(std::string_view file_text, int context) {
  const auto lines = Lines(file_text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto header = ParseHeader(lines[i]);
    if (!header || header->first != context) continue;
    const std::size_t first = i + 1;
    std::size_t last = first;
    while (last < lines.size() && !ParseHeader(lines[last])) ++last;
    HelpTopic topic;
    topic.context = context;
    topic.title = std::string(header->second);
    topic.text = Reflow({lines.begin() + static_cast<std::ptrdiff_t>(first),
                         lines.begin() + static_cast<std::ptrdiff_t>(last)});
    return topic;
  }
  return std::nullopt;
}

HelpWindow::HelpWindow(QWidget* parent, const QWidget* main_window)
    : QWidget(parent, Qt::Window), main_window_(main_window), placement_(main_window, false) {
  setObjectName(QStringLiteral("HelpWindow"));

  heading_ = new QLabel(this);
  heading_->setTextFormat(Qt::PlainText);
  heading_->setWordWrap(true);
  QFont bold = heading_->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  heading_->setFont(bold);

  body_ = new QPlainTextEdit(this);
  body_->setReadOnly(true);
  body_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(body_, 1);
  resize(460, 480);
}

void HelpWindow::ShowTopic(const std::string& help_file, int context) {
  const QString path = QString::fromLocal8Bit(help_file.c_str());
  QFile file(path);
  if (!QFileInfo(path).isFile()) {
    Display(QStringLiteral("Help"), QStringLiteral("Cannot find help file %1.").arg(path));
  } else if (!file.open(QIODevice::ReadOnly)) {
    Display(QStringLiteral("Help"), QStringLiteral("Cannot read help file %1.").arg(path));
  } else {
    const QByteArray bytes = file.readAll();
    const auto topic =
        FindHelpTopic(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), context);
    if (topic) {
      Display(QString::fromStdString(topic->title), QString::fromStdString(topic->text));
    } else {
      Display(QStringLiteral("Help"), QStringLiteral("No topic %1 in %2.").arg(context).arg(path));
    }
  }
  // Made to fit before its first showing, so that its native window is created at the size
  // it keeps: one created larger may be reported at that size again a moment after it is
  // shown.
  if (!placed_) FitInRoom(GuessedFrame());
  show();
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void HelpWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placed_) return;
  placed_ = true;
  FitInRoom(placement_.ExpectFrame(*this));
  placement_.Place(*this);
}

// A title bar and thin borders: the frame that the placement takes where the window manager
// has not told it yet.
QMargins HelpWindow::GuessedFrame() const {
  const int border = 4;
  return {border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

// The window's size is given in Qt's device-independent pixels, which a large scale
// enlarges: at 1.75 it would be taller than a screen 768 pixels high. It is made as small as
// leaves it inside the work area with the frame expected around it; the text scrolls.
void HelpWindow::FitInRoom(QMargins frame) {
  const bool over_main = main_window_ && main_window_->isVisible() && !main_window_->isMinimized();
  const QScreen* screen = over_main ? main_window_->screen() : this->screen();
  if (!screen) return;
  const QSize room = screen->availableGeometry().size().shrunkBy(frame);
  const QSize fit = size().boundedTo(room).expandedTo(minimumSizeHint());
  if (fit != size()) resize(fit);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool HelpWindow::event(QEvent* event) {
  const bool result = QWidget::event(event);
  placement_.AfterEvent(*this, *event);
  return result;
}

void HelpWindow::Display(const QString& heading, const QString& body) {
  setWindowTitle(heading.isEmpty() ? QStringLiteral("Help") : heading);
  heading_->setText(heading);
  body_->setPlainText(body);
}

QString HelpWindow::Heading() const { return heading_->text(); }
QString HelpWindow::Body() const { return body_->toPlainText(); }

}  // namespace shell
