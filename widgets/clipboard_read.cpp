// SPDX-License-Identifier: MIT
#include "widgets/clipboard_read.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/edit_limit.h"

namespace widgets {
namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool OwnedHere(QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// More than any box can take whatever the text's characters: the rest would be cut anyway.
constexpr std::size_t kEnoughBytes = 4 * base::kEditMaxLength + 4;

// A form of text that a selection's owner may convert to, with whether it is UTF-8 (else
// Latin-1).
struct Target {
  const char* name;
  bool utf8;
};

// One request for the selection's text, on an X connection of its own, answered from the
// event loop: the owner converts the selection into a property of a window of ours and
// says so, in one piece or, for a long text, piece by piece (INCR). It deletes itself
// once it has handed over its result.
class SelectionRequest : public QObject {
 public:
  // Asks the owner of `selection` for its text as the first of `targets` that it converts,
  // at `time` (the time of the user's action, or XCB_CURRENT_TIME).
  SelectionRequest(const char* selection, const std::vector<Target>& targets, xcb_timestamp_t time,
                   QObject* context, ClipboardTextDone done, std::chrono::milliseconds timeout)
      : context_(context), done_(std::move(done)), time_(time) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
      Finish(false, QString());
      return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    selection_ = Atom(connection_, selection);
    for (const Target& target : targets) targets_.emplace_back(Atom(connection_, target.name), target.utf8);
    incr_ = Atom(connection_, "INCR");
    property_ = Atom(connection_, "TARVIK_SELECTION");
    Convert();

    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Events(); });
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Finish(false, QString()); });
    timer_.start(timeout);
  }

  ~SelectionRequest() override {
    notifier_.reset();
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  SelectionRequest(const SelectionRequest&) = delete;
  SelectionRequest& operator=(const SelectionRequest&) = delete;

 private:
  void Events() {
    while (!finished_) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_);
      if (event == nullptr) break;
      const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      switch (event->response_type & 0x7F) {
        case XCB_SELECTION_NOTIFY:
          Converted(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
          break;
        case XCB_PROPERTY_NOTIFY: {
          const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event);
          if (incremental_ && change.atom == property_ && change.state == XCB_PROPERTY_NEW_VALUE) Piece();
          break;
        }
        default:
          break;
      }
    }
    if (!finished_ && xcb_connection_has_error(connection_) != 0) Finish(false, QString());
  }

  void Converted(const xcb_selection_notify_event_t& notify) {
    if (notify.requestor != window_ || notify.selection != selection_ || incremental_) return;
    if (notify.property == XCB_ATOM_NONE) {
      // Not in this form (older owners offer Latin-1 only): the next one. None: no text.
      if (++current_ < targets_.size()) {
        Convert();
        return;
      }
      Finish(true, QString());
      return;
    }
    const auto [type, data] = TakeProperty();
    if (type == incr_) {
      incremental_ = true;  // deleting the property asked for the first piece
      return;
    }
    Finish(true, Decode(data));
  }

  void Piece() {
    const auto [type, data] = TakeProperty();
    if (data.empty() || bytes_.size() + data.size() >= kEnoughBytes) {
      bytes_ += data;
      Finish(true, Decode(bytes_));
      return;
    }
    bytes_ += data;
  }

  // The property's type and contents, deleting it (which, while a text comes in pieces,
  // asks for the next one). A question to the display server, not to the owner.
  std::pair<xcb_atom_t, std::string> TakeProperty() {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                                                0, kEnoughBytes / 4 + 1),
                               nullptr);
    xcb_flush(connection_);
    if (reply == nullptr) return {XCB_ATOM_NONE, {}};
    const int length = xcb_get_property_value_length(reply);
    std::pair<xcb_atom_t, std::string> out{
        reply->type, std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                 static_cast<std::size_t>(length > 0 ? length : 0))};
    std::free(reply);
    return out;
  }

  void Convert() {
    xcb_convert_selection(connection_, window_, selection_, targets_[current_].first, property_, time_);
    xcb_flush(connection_);
  }

  QString Decode(const std::string& data) const {
    const auto size = static_cast<qsizetype>(std::min(data.size(), kEnoughBytes));
    return targets_[current_].second ? QString::fromUtf8(data.data(), size)
                                     : QString::fromLatin1(data.data(), size);
  }

  void Finish(bool answered, const QString& text) {
    if (finished_) return;
    finished_ = true;
    timer_.stop();
    if (notifier_) notifier_->setEnabled(false);
    if (context_) done_(answered, text);
    deleteLater();
  }

  QPointer<QObject> context_;
  ClipboardTextDone done_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_timestamp_t time_;
  xcb_atom_t selection_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE;
  std::vector<std::pair<xcb_atom_t, bool>> targets_;  // each with whether it is UTF-8
  std::size_t current_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer timer_;
  bool incremental_ = false;
  bool finished_ = false;
  std::string bytes_;
};

// The time of the last drop that the X server delivered to the program, from the XdndDrop
// message itself: a drag source may refuse a conversion of its data that does not carry it
// (Qt's own finds the drop by it).
class DropTimeWatch : public QAbstractNativeEventFilter {
 public:
  explicit DropTimeWatch(xcb_connection_t* connection) : drop_(Atom(connection, "XdndDrop")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type == drop_ && client->format == 32) time = client->data.data32[2];
    return false;  // only noted: the toolkit handles the drop
  }

  xcb_timestamp_t time = XCB_CURRENT_TIME;

 private:
  xcb_atom_t drop_;
};

DropTimeWatch* drop_time_watch = nullptr;

// The text that a platform's own clipboard or drop data offers, asked for in one form only.
// Natively on Wayland the toolkit reads it from the owner through a pipe, on the window's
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
  if (!OnX11()) {
    const std::optional<QString> text = OfferedText(QGuiApplication::clipboard()->mimeData(mode));
    done(text.has_value(), text.value_or(QString()));
    return;
  }
  const char* selection = mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD";
  new SelectionRequest(selection, {{"UTF8_STRING", true}, {"STRING", false}}, XCB_CURRENT_TIME, context,
                       std::move(done), timeout);  // deletes itself
}

void WatchDropTimes() {
  if (drop_time_watch != nullptr || !OnX11()) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  drop_time_watch = new DropTimeWatch(x11->connection());  // kept for the program's life
  qGuiApp->installNativeEventFilter(drop_time_watch);
}

std::optional<QString> WaitForDropText(const QMimeData& data, std::chrono::milliseconds timeout) {
  if (!OnX11()) return OfferedText(&data);
  std::optional<QString> result;
  bool finished = false;
  QEventLoop loop;
  const xcb_timestamp_t time = drop_time_watch != nullptr ? drop_time_watch->time : XCB_CURRENT_TIME;
  new SelectionRequest(
      "XdndSelection", {{"UTF8_STRING", true}, {"text/plain;charset=utf-8", true}, {"STRING", false}}, time,
      &loop,
      [&](bool answered, const QString& text) {
        finished = true;
        if (answered) result = text;
        loop.quit();
      },
      timeout);  // deletes itself
  // Windows are repainted and the window manager's pings answered meanwhile; keys and clicks
  // wait until the drop is settled, so that nothing else can happen to the box in between.
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

bool ClipboardHasOwner(QClipboard::Mode mode) {
  if (OwnedHere(mode)) return !QGuiApplication::clipboard()->text(mode).isEmpty();
  if (!OnX11()) {  // the types that the owner offers, known without asking it
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return data != nullptr && data->hasText();
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return true;
  const xcb_atom_t selection =
      mode == QClipboard::Selection ? xcb_atom_t{XCB_ATOM_PRIMARY} : Atom(connection, "CLIPBOARD");
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

}  // namespace widgets
