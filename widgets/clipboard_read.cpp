// SPDX-License-Identifier: MIT
#include "widgets/clipboard_read.h"

#include <poll.h>
#include <unistd.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "base/edit_limit.h"
#include "base/posix.h"
#include "x11/connection.h"
#include "x11/selection.h"
#ifdef TARVIK_WAYLAND_CLIPBOARD
#include "widgets/clipboard_wayland.h"
#include "widgets/wayland_client.h"
#endif

namespace widgets {
namespace {

const char* Selection(QClipboard::Mode mode) {
  return mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
}

bool OwnedHere(QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

// As much of a text as any box can take, and the line break after it, whatever its
// characters: the rest would be cut anyway. In UTF-8 a character takes up to four bytes,
// in Latin-1 one.
constexpr std::size_t kEnoughBytes = 4 * (base::kEditMaxLength + 1);
constexpr std::size_t kEnoughLatin1Bytes = base::kEditMaxLength + 1;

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

#ifdef TARVIK_WAYLAND_CLIPBOARD
// A text that the clipboard's owner writes into a pipe, read on a thread of its own up to
// `limit` bytes or the first line break, for `timeout` at most, and handed to `done` from
// the event loop. What the owner writes beyond is never read: the pipe is closed. It
// deletes itself once it has handed over its result.
class PipeRead : public QObject {
 public:
  PipeRead(int fd, bool utf8, std::size_t limit, std::chrono::milliseconds timeout, QObject* context,
           ClipboardTextDone done)
      : context_(context), done_(std::move(done)), utf8_(utf8) {
    thread_ = std::thread([this, fd, limit, deadline = std::chrono::steady_clock::now() + timeout] {
      std::optional<std::string> bytes = ReadBounded(fd, limit, deadline);
      close(fd);
      QMetaObject::invokeMethod(
          this, [this, bytes = std::move(bytes)] { Finish(bytes); }, Qt::QueuedConnection);
    });
  }

  ~PipeRead() override {
    if (thread_.joinable()) thread_.join();
  }

  PipeRead(const PipeRead&) = delete;
  PipeRead& operator=(const PipeRead&) = delete;

 private:
  // The bytes up to the end of the text, `limit` of them or the first line break (CR, LF or
  // 0x00, the same bytes in UTF-8 as in Latin-1); nothing where the deadline passed first.
  static std::optional<std::string> ReadBounded(int fd, std::size_t limit,
                                                std::chrono::steady_clock::time_point deadline) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
      if (base::AwaitReady(fd, POLLIN, deadline) != base::Readiness::kReady) return std::nullopt;
      const ssize_t got = read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return std::nullopt;
      }
      if (got == 0) return bytes;  // the whole text
      const char* const begin = buffer;
      const char* const end = buffer + got;
      const auto* const stop =
          std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
      bytes.append(begin, stop);
      if (stop != end || bytes.size() >= limit) return bytes;  // all that a box takes
    }
  }

  void Finish(const std::optional<std::string>& bytes) {
    thread_.join();
    if (context_) {
      const auto size = static_cast<qsizetype>(bytes.value_or(std::string()).size());
      const QString text = !bytes  ? QString()
                           : utf8_ ? QString::fromUtf8(bytes->data(), size)
                                   : QString::fromLatin1(bytes->data(), size);
      done_(bytes.has_value(), text);
    }
    deleteLater();
  }

  QPointer<QObject> context_;
  ClipboardTextDone done_;
  bool utf8_;
  std::thread thread_;
};

// Natively on Wayland: the text of the clipboard or the primary selection, asked for on
// Qt's connection and read through a pipe of the program's own. False where this way is
// closed (Qt gives no connection, the compositor lacks the protocol), and Qt's clipboard
// is to be asked instead.
bool ReadWaylandSelection(QClipboard::Mode mode, QObject* context, ClipboardTextDone& done,
                          std::chrono::milliseconds timeout) {
  const WaylandSelectionText offer =
      ReceiveWaylandSelection(QtWaylandDisplay(), mode == QClipboard::Selection);
  switch (offer.state) {
    case WaylandSelectionText::State::kUnknown:
      return false;
    case WaylandSelectionText::State::kNoText:
      done(true, QString());
      return true;
    case WaylandSelectionText::State::kPipe:
      new PipeRead(offer.fd, offer.utf8, offer.utf8 ? kEnoughBytes : kEnoughLatin1Bytes, timeout, context,
                   std::move(done));  // deletes itself
      return true;
  }
  return false;
}
#endif

}  // namespace

void ReadClipboardText(QClipboard::Mode mode, QObject* context, ClipboardTextDone done,
                       std::chrono::milliseconds timeout) {
  if (OwnedHere(mode)) {  // the program's own clipboard answers at once
    done(true, QGuiApplication::clipboard()->text(mode));
    return;
  }
  if (x11::OnX11()) {
    x11::ReadSelectionText(
        {Selection(mode), {{"UTF8_STRING", true}, {"STRING", false}}, 0, kEnoughBytes, timeout}, context,
        std::move(done));
    return;
  }
#ifdef TARVIK_WAYLAND_CLIPBOARD
  if (ReadWaylandSelection(mode, context, done, timeout)) return;
#endif
  const std::optional<QString> text = OfferedText(QGuiApplication::clipboard()->mimeData(mode));
  done(text.has_value(), text.value_or(QString()));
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
