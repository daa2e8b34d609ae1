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
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "x11/connection.h"

namespace x11 {
namespace {

class SelectionRequest;

// The X connection that every request for a selection's text shares: one of the program's
// own, made at the first request and kept, so that pastes in quick succession (or many
// waiting for an owner that does not answer) take one of the X server's client slots, not
// one each. Its events are read from the event loop and handed to the request whose window
// they concern; a connection that the server has closed is made anew for the next request.
class SelectionConnection : public QObject {
 public:
  // The shared connection, made where there is none that works; nullptr where the X server
  // does not answer.
  static SelectionConnection* Get() {
    static QPointer<SelectionConnection> shared;
    if (shared != nullptr && xcb_connection_has_error(shared->connection()) != 0 &&
        shared->requests_.empty()) {
      delete shared.data();
    }
    if (shared == nullptr) {
      OwnConnection connection = Connect();
      if (!connection) return nullptr;
      // Kept until the application goes, with everything Qt owns.
      shared = new SelectionConnection(std::move(connection), qGuiApp);
    }
    return shared.data();
  }

  xcb_connection_t* connection() const { return connection_.get(); }

  // The atom of `name`, asked of the server once.
  xcb_atom_t Atom(const std::string& name) {
    const auto found = atoms_.find(name);
    if (found != atoms_.end()) return found->second;
    const xcb_atom_t atom = InternAtom(connection(), name.c_str());
    if (atom != XCB_ATOM_NONE) atoms_.emplace(name, atom);
    return atom;
  }

  void Add(xcb_window_t window, SelectionRequest* request) { requests_[window] = request; }
  void Remove(xcb_window_t window) { requests_.erase(window); }

  // Reads the events that have come, soon, from the event loop: a question to the server
  // (an atom, a property) may have taken them off the socket, after which the socket's
  // notifier says nothing of them.
  void ReadSoon() {
    if (read_soon_) return;
    read_soon_ = true;
    const auto read = [this] { Events(); };
    QMetaObject::invokeMethod(this, read, Qt::QueuedConnection);
  }

 private:
  SelectionConnection(OwnConnection connection, QObject* parent)
      : QObject(parent),
        connection_(std::move(connection)),
        notifier_(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Events(); });
  }

  void Events();

  OwnConnection connection_;
  QSocketNotifier notifier_;
  std::map<std::string, xcb_atom_t> atoms_;
  std::map<xcb_window_t, SelectionRequest*> requests_;
  bool read_soon_ = false;
};

// One request for the selection's text, with a window of its own on the shared connection,
// answered from the event loop: the owner converts the selection into a property of that
// window and says so, in one piece or, for a long text, piece by piece (INCR). It deletes
// itself once it has handed over its result.
class SelectionRequest : public QObject {
 public:
  SelectionRequest(const SelectionQuery& query, QObject* context, SelectionTextDone done)
      : context_(context),
        done_(std::move(done)),
        shared_(SelectionConnection::Get()),
        time_(query.time),
        enough_bytes_(query.enough_bytes) {
    if (shared_ == nullptr) {
      Finish(false, QString());
      return;
    }
    xcb_connection_t* const c = shared_->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window_ = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    shared_->Add(window_, this);
    selection_ = shared_->Atom(query.selection);
    for (const SelectionTarget& target : query.targets)
      targets_.emplace_back(shared_->Atom(target.name), target.utf8);
    // What a text may come as: the forms asked for, and the other names of text.
    text_types_ = {XCB_ATOM_STRING,
                   shared_->Atom("UTF8_STRING"),
                   shared_->Atom("TEXT"),
                   shared_->Atom("C_STRING"),
                   shared_->Atom("text/plain;charset=utf-8"),
                   shared_->Atom("text/plain")};
    for (const auto& target : targets_) text_types_.push_back(target.first);
    incr_ = shared_->Atom("INCR");
    property_ = shared_->Atom("TARVIK_SELECTION");
    Convert();
    shared_->ReadSoon();

    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Finish(false, QString()); });
    timer_.start(query.timeout);
  }

  ~SelectionRequest() override { Release(); }

  SelectionRequest(const SelectionRequest&) = delete;
  SelectionRequest& operator=(const SelectionRequest&) = delete;

  void Event(const xcb_generic_event_t& event) {
    if (finished_) return;
    switch (event.response_type & 0x7F) {
      case XCB_SELECTION_NOTIFY:
        Converted(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
        break;
      case XCB_PROPERTY_NOTIFY: {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (incremental_ && change.atom == property_ && change.state == XCB_PROPERTY_NEW_VALUE) Piece();
        break;
      }
      default:
        break;
    }
  }

  // The shared connection is lost: no answer can come.
  void Lost() { Finish(false, QString()); }

 private:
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
    const Property property = TakeProperty();
    if (property.type == incr_) {
      incremental_ = true;  // deleting the property asked for the first piece
      return;
    }
    if (!IsText(property)) {
      Finish(false, QString());
      return;
    }
    Finish(true, Decode(property.data));
  }

  void Piece() {
    const Property piece = TakeProperty();
    if (!piece.data.empty() && !IsText(piece)) {
      Finish(false, QString());
      return;
    }
    bytes_ += piece.data;
    if (piece.data.empty() || bytes_.size() >= enough_bytes_) Finish(true, Decode(bytes_));
  }

  struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::string data;
  };

  // Whether the owner's answer is a text: of a text's type, in bytes. Anything else (a list
  // of atoms, say) is no text, however its bytes would read.
  bool IsText(const Property& property) const {
    return property.format == 8 &&
           std::find(text_types_.begin(), text_types_.end(), property.type) != text_types_.end();
  }

  // The property's type and contents, deleting it (which, while a text comes in pieces,
  // asks for the next one). A question to the X server, not to the owner.
  Property TakeProperty() {
    xcb_connection_t* const c = shared_->connection();
    const auto length_words = static_cast<uint32_t>(enough_bytes_ / 4 + 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, length_words), nullptr);
    xcb_flush(c);
    if (reply == nullptr) return {};
    const int length = xcb_get_property_value_length(reply);
    Property out{reply->type, reply->format,
                 std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                             static_cast<std::size_t>(length > 0 ? length : 0))};
    std::free(reply);
    return out;
  }

  void Convert() {
    xcb_convert_selection(shared_->connection(), window_, selection_, targets_[current_].first, property_,
                          time_);
    xcb_flush(shared_->connection());
  }

  QString Decode(const std::string& data) const {
    const auto size = static_cast<qsizetype>(std::min(data.size(), enough_bytes_));
    return targets_[current_].second ? QString::fromUtf8(data.data(), size)
                                     : QString::fromLatin1(data.data(), size);
  }

  // Gives the window back: an owner that answers late writes to no window of ours.
  void Release() {
    if (shared_ == nullptr || window_ == 0) return;
    shared_->Remove(window_);
    xcb_destroy_window(shared_->connection(), window_);
    xcb_flush(shared_->connection());
    window_ = 0;
  }

  void Finish(bool answered, const QString& text) {
    if (finished_) return;
    finished_ = true;
    timer_.stop();
    Release();
    if (context_) done_(answered, text);
    deleteLater();
  }

  QPointer<QObject> context_;
  SelectionTextDone done_;
  QPointer<SelectionConnection> shared_;
  xcb_window_t window_ = 0;
  xcb_timestamp_t time_;
  std::size_t enough_bytes_;
  xcb_atom_t selection_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE;
  std::vector<std::pair<xcb_atom_t, bool>> targets_;  // each with whether it is UTF-8
  std::vector<xcb_atom_t> text_types_;
  std::size_t current_ = 0;
  QTimer timer_;
  bool incremental_ = false;
  bool finished_ = false;
  std::string bytes_;
};

void SelectionConnection::Events() {
  read_soon_ = false;
  xcb_connection_t* const c = connection();
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
    xcb_window_t window = 0;
    switch (event->response_type & 0x7F) {
      case XCB_SELECTION_NOTIFY:
        window = reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor;
        break;
      case XCB_PROPERTY_NOTIFY:
        window = reinterpret_cast<xcb_property_notify_event_t*>(event)->window;
        break;
      default:
        continue;  // errors too: of a window already given back, say
    }
    const auto found = requests_.find(window);
    if (found != requests_.end()) found->second->Event(*event);
  }
  if (xcb_connection_has_error(c) != 0) {
    notifier_.setEnabled(false);
    // Each request that is finished leaves the list.
    while (!requests_.empty()) requests_.begin()->second->Lost();
  }
}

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
