// SPDX-License-Identifier: MIT
#include "x11/selection.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "x11/connection.h"

namespace x11 {
namespace {

// One request for the selection's text, on an X connection of its own, answered from the
// event loop: the owner converts the selection into a property of a window of ours and
// says so, in one piece or, for a long text, piece by piece (INCR). It deletes itself
// once it has handed over its result.
class SelectionRequest : public QObject {
 public:
  SelectionRequest(const SelectionQuery& query, QObject* context, SelectionTextDone done)
      : context_(context),
        done_(std::move(done)),
        connection_(Connect()),
        time_(query.time),
        enough_bytes_(query.enough_bytes) {
    if (!connection_) {
      Finish(false, QString());
      return;
    }
    xcb_connection_t* const c = connection_.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window_ = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    selection_ = InternAtom(c, query.selection);
    for (const SelectionTarget& target : query.targets)
      targets_.emplace_back(InternAtom(c, target.name), target.utf8);
    incr_ = InternAtom(c, "INCR");
    property_ = InternAtom(c, "TARVIK_SELECTION");
    Convert();

    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Events(); });
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Finish(false, QString()); });
    timer_.start(query.timeout);
  }

  ~SelectionRequest() override { notifier_.reset(); }

  SelectionRequest(const SelectionRequest&) = delete;
  SelectionRequest& operator=(const SelectionRequest&) = delete;

 private:
  void Events() {
    while (!finished_) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_.get());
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
    if (!finished_ && xcb_connection_has_error(connection_.get()) != 0) Finish(false, QString());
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
    if (data.empty() || bytes_.size() + data.size() >= enough_bytes_) {
      bytes_ += data;
      Finish(true, Decode(bytes_));
      return;
    }
    bytes_ += data;
  }

  // The property's type and contents, deleting it (which, while a text comes in pieces,
  // asks for the next one). A question to the X server, not to the owner.
  std::pair<xcb_atom_t, std::string> TakeProperty() {
    xcb_connection_t* const c = connection_.get();
    const auto length_words = static_cast<uint32_t>(enough_bytes_ / 4 + 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, length_words), nullptr);
    xcb_flush(c);
    if (reply == nullptr) return {XCB_ATOM_NONE, {}};
    const int length = xcb_get_property_value_length(reply);
    std::pair<xcb_atom_t, std::string> out{
        reply->type, std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                 static_cast<std::size_t>(length > 0 ? length : 0))};
    std::free(reply);
    return out;
  }

  void Convert() {
    xcb_convert_selection(connection_.get(), window_, selection_, targets_[current_].first, property_, time_);
    xcb_flush(connection_.get());
  }

  QString Decode(const std::string& data) const {
    const auto size = static_cast<qsizetype>(std::min(data.size(), enough_bytes_));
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
  SelectionTextDone done_;
  OwnConnection connection_;
  xcb_window_t window_ = 0;
  xcb_timestamp_t time_;
  std::size_t enough_bytes_;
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
  explicit DropTimeWatch(xcb_connection_t* connection) : drop_(InternAtom(connection, "XdndDrop")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type == drop_ && client->format == 32) time = client->data.data32[2];
    return false;  // only noted: Qt handles the drop
  }

  xcb_timestamp_t time = XCB_CURRENT_TIME;

 private:
  xcb_atom_t drop_;
};

DropTimeWatch* drop_time_watch = nullptr;

}  // namespace

void ReadSelectionText(const SelectionQuery& query, QObject* context, SelectionTextDone done) {
  new SelectionRequest(query, context, std::move(done));  // deletes itself
}

bool SelectionHasOwner(const char* selection) {
  xcb_connection_t* connection = QtConnection();
  if (connection == nullptr) return true;
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, InternAtom(connection, selection)), nullptr);
  const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

void WatchDropTimes() {
  if (drop_time_watch != nullptr) return;
  xcb_connection_t* connection = QtConnection();
  if (connection == nullptr) return;
  drop_time_watch = new DropTimeWatch(connection);  // kept for the program's life
  qGuiApp->installNativeEventFilter(drop_time_watch);
}

std::uint32_t LastDropTime() { return drop_time_watch != nullptr ? drop_time_watch->time : XCB_CURRENT_TIME; }

}  // namespace x11
