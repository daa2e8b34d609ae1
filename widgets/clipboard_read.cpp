// SPDX-License-Identifier: MIT
#include "widgets/clipboard_read.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <utility>

#include "base/edit_limit.h"
#include "x11/connection.h"
#include "x11/selection.h"

namespace widgets {
namespace {

const char* Selection(QClipboard::Mode mode) {
  return mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
}

bool OwnedHere(QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

// More than any box can take whatever the text's characters: the rest would be cut anyway.
constexpr std::size_t kEnoughBytes = 4 * base::kEditMaxLength + 4;

// The text that a platform's own clipboard or drop data offers, asked for in one form only.
// Natively on Wayland Qt reads it from the owner through a pipe, on the window's
// thread, and gives up after a second with nothing: there an offer of text that brings
// nothing is taken for an owner that did not answer (an owner that offers an empty text is
// told apart from it by no one).
std::optional<QString> OfferedText(const QMimeData* data) {
  if (data == nullptr) return QString();
  for (const QString& format : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}) {
    if (!data->formats().contains(format)) continue;
    const QByteArray bytes = data->data(format);
    if (bytes.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return {};
    return QString::fromUtf8(bytes.constData(), std::min<qsizetype>(bytes.size(), kEnoughBytes));
  }
  return QString();
}

}  // namespace

void ReadClipboardText(QClipboard::Mode mode, QObject* context, ClipboardTextDone done,
                       std::chrono::milliseconds timeout) {
  if (OwnedHere(mode)) {  // the program's own clipboard answers at once
    done(true, QGuiApplication::clipboard()->text(mode));
    return;
  }
  if (!x11::OnX11()) {
    const std::optional<QString> text = OfferedText(QGuiApplication::clipboard()->mimeData(mode));
    done(text.has_value(), text.value_or(QString()));
    return;
  }
  x11::ReadSelectionText(
      {Selection(mode), {{"UTF8_STRING", true}, {"STRING", false}}, 0, kEnoughBytes, timeout}, context,
      std::move(done));
}

std::optional<QString> WaitForDropText(const QMimeData& data, std::chrono::milliseconds timeout) {
  if (!x11::OnX11()) return OfferedText(&data);
  std::optional<QString> result;
  bool finished = false;
  QEventLoop loop;
  x11::ReadSelectionText({"XdndSelection",
                          {{"UTF8_STRING", true}, {"text/plain;charset=utf-8", true}, {"STRING", false}},
                          x11::LastDropTime(),
                          kEnoughBytes,
                          timeout},
                         &loop, [&](bool answered, const QString& text) {
                           finished = true;
                           if (answered) result = text;
                           loop.quit();
                         });
  // Windows are repainted and the window manager's pings answered meanwhile; keys and clicks
  // wait until the drop is settled, so that nothing else can happen to the box in between.
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

bool ClipboardHasOwner(QClipboard::Mode mode) {
  if (OwnedHere(mode)) return !QGuiApplication::clipboard()->text(mode).isEmpty();
  if (!x11::OnX11()) {  // the types that the owner offers, known without asking it
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return data != nullptr && data->hasText();
  }
  return x11::SelectionHasOwner(Selection(mode));
}

}  // namespace widgets
