// SPDX-License-Identifier: MIT
#include "widgets/clipboard_read.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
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

// One request for the selection's text, on an X connection of its own, answered from the
// event loop: the owner converts the selection into a property of a window of ours and
// says so, in one piece or, for a long text, piece by piece (INCR). It deletes itself
// once it has handed over its result.
class SelectionRequest : public QObject {
 public:
  SelectionRequest(QClipboard::Mode mode, QObject* context, ClipboardTextDone done,
                   std::chrono::milliseconds timeout)
      : context_(context), done_(std::move(done)) {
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
    selection_ =
        mode == QClipboard::Selection ? xcb_atom_t{XCB_ATOM_PRIMARY} : Atom(connection_, "CLIPBOARD");
    utf8_ = Atom(connection_, "UTF8_STRING");
    incr_ = Atom(connection_, "INCR");
    property_ = Atom(connection_, "TARVIK_SELECTION");
    target_ = utf8_;
    xcb_convert_selection(connection_, window_, selection_, target_, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);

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
      // No UTF-8 text: older owners offer Latin-1 only. Neither: nothing to paste.
      if (target_ == utf8_) {
        target_ = XCB_ATOM_STRING;
        xcb_convert_selection(connection_, window_, selection_, target_, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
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

  QString Decode(const std::string& data) const {
    const auto size = static_cast<qsizetype>(std::min(data.size(), kEnoughBytes));
    return target_ == utf8_ ? QString::fromUtf8(data.data(), size) : QString::fromLatin1(data.data(), size);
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
  xcb_atom_t selection_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE,
             property_ = XCB_ATOM_NONE, target_ = XCB_ATOM_NONE;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer timer_;
  bool incremental_ = false;
  bool finished_ = false;
  std::string bytes_;
};

}  // namespace

void ReadClipboardText(QClipboard::Mode mode, QObject* context, ClipboardTextDone done,
                       std::chrono::milliseconds timeout) {
  // The program's own clipboard and the other platforms' answer at once.
  if (!OnX11() || OwnedHere(mode)) {
    done(true, QGuiApplication::clipboard()->text(mode));
    return;
  }
  new SelectionRequest(mode, context, std::move(done), timeout);  // deletes itself
}

bool ClipboardHasOwner(QClipboard::Mode mode) {
  if (!OnX11() || OwnedHere(mode)) return !QGuiApplication::clipboard()->text(mode).isEmpty();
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
