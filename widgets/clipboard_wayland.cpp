// SPDX-License-Identifier: MIT
#include "widgets/clipboard_wayland.h"

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "widgets/wayland_client.h"

namespace widgets {
namespace {

// The primary selection (the protocol zwp_primary_selection_device_manager_v1), as the
// wire knows it: libwayland-client brings the core protocol's clipboard only.
extern const wl_interface kPrimaryManager;
// Declared ahead because the definitions form a cycle: the interfaces point to message tables,
// whose type arrays point back to the interfaces. Without `extern`, a const object here would be a
// definition.
extern const wl_interface kPrimaryDevice;
extern const wl_interface kPrimaryOffer;
extern const wl_interface kPrimarySource;
// libwayland takes the argument types as mutable arrays, which it never changes.
const wl_interface* kNone[] = {nullptr, nullptr};
// The type arrays have one entry per argument in a message's signature: the interface for an
// object or new id, null for anything else. "?ou", for instance, takes kSourceSerial, a source and
// then null for the unsigned serial.
const wl_interface* kSourceNew[] = {&kPrimarySource};
const wl_interface* kDeviceNew[] = {&kPrimaryDevice, &wl_seat_interface};
const wl_interface* kSourceSerial[] = {&kPrimarySource, nullptr};
const wl_interface* kOfferNew[] = {&kPrimaryOffer};
// A message's position in its table is its opcode on the wire, so the order must stay as the
// protocol has it. The opcode constants below index these tables: get_device is the second entry
// here, hence kManagerGetDevice = 1.
const wl_message kManagerRequests[] = {
    {"create_source", "n", kSourceNew}, {"get_device", "no", kDeviceNew}, {"destroy", "", kNone}};
const wl_message kDeviceRequests[] = {{"set_selection", "?ou", kSourceSerial}, {"destroy", "", kNone}};
const wl_message kDeviceEvents[] = {{"data_offer", "n", kOfferNew}, {"selection", "?o", kOfferNew}};
const wl_message kOfferRequests[] = {{"receive", "sh", kNone}, {"destroy", "", kNone}};
const wl_message kOfferEvents[] = {{"offer", "s", kNone}};
const wl_message kSourceRequests[] = {{"offer", "s", kNone}, {"destroy", "", kNone}};
const wl_message kSourceEvents[] = {{"send", "sh", kNone}, {"cancelled", "", kNone}};
// The fields are name, version, number of requests, requests, number of events, events. libwayland
// trusts the counts, so they must change along with the tables.
const wl_interface kPrimaryManager = {
    "zwp_primary_selection_device_manager_v1", 1, 3, kManagerRequests, 0, nullptr};
const wl_interface kPrimaryDevice = {
    "zwp_primary_selection_device_v1", 1, 2, kDeviceRequests, 2, kDeviceEvents};
const wl_interface kPrimaryOffer = {"zwp_primary_selection_offer_v1", 1, 2, kOfferRequests, 1, kOfferEvents};
const wl_interface kPrimarySource = {
    "zwp_primary_selection_source_v1", 1, 2, kSourceRequests, 2, kSourceEvents};
constexpr std::uint32_t kManagerGetDevice = 1;
constexpr std::uint32_t kDeviceDestroy = 1;
constexpr std::uint32_t kOfferReceive = 0;
constexpr std::uint32_t kOfferDestroy = 1;

// libwayland calls the nth pointer for the event with opcode n, so the members follow the order of
// kDeviceEvents, and their parameters after the first two follow its signatures.
struct PrimaryDeviceListener {
  void (*data_offer)(void*, wl_proxy*, wl_proxy*);
  void (*selection)(void*, wl_proxy*, wl_proxy*);
};
struct PrimaryOfferListener {
  void (*offer)(void*, wl_proxy*, const char*);
};

// The forms of text taken, the first one offered asked for: those that the X11 clipboard
// knows too come through Xwayland's offers.
struct TextType {
  const char* name;
  bool utf8;
};
// The order is the preference, whatever order the owner lists its types in: from an offer of
// STRING and then UTF8_STRING, UTF8_STRING is taken.
constexpr std::array<TextType, 5> kTextTypes{{{"text/plain;charset=utf-8", true},
                                              {"UTF8_STRING", true},
                                              {"text/plain", true},
                                              {"STRING", false},
                                              {"TEXT", true}}};

// What one question to the compositor brings: the offers it made, with their forms, and
// the one that is the selection.
struct Answer {
  // Filled by the listeners while the roundtrip runs. It holds every offer announced, with or
  // without types, because it is also the list of proxies to destroy afterwards.
  std::map<wl_proxy*, std::vector<std::string>> offers;
  // Tells a selection reported as empty (true, with a null `selection`) from a compositor that
  // reported nothing (false).
  bool selection_seen = false;
  wl_proxy* selection = nullptr;
};

// Declared ahead because the device listeners call it, while its definition needs the offer
// listeners.
void NewOffer(Answer& answer, wl_proxy* offer);

void Offered(void* data, wl_proxy* offer, const char* type) {
  static_cast<Answer*>(data)->offers[offer].emplace_back(type);
}
// A later selection event replaces an earlier one, so the last one of the roundtrip counts.
void Selection(void* data, wl_proxy* offer) {
  auto& answer = *static_cast<Answer*>(data);
  answer.selection_seen = true;
  answer.selection = offer;
}

// The core protocol's clipboard.
const wl_data_offer_listener kOfferListener = {
    [](void* data, wl_data_offer* offer, const char* type) {
      Offered(data, reinterpret_cast<wl_proxy*>(offer), type);
    },
    [](void*, wl_data_offer*, uint32_t) {},
    [](void*, wl_data_offer*, uint32_t) {},
};
const wl_data_device_listener kDeviceListener = {
    [](void* data, wl_data_device*, wl_data_offer* offer) {
      NewOffer(*static_cast<Answer*>(data), reinterpret_cast<wl_proxy*>(offer));
    },
    // Drags are Qt's: an offer of a drag is only destroyed with the others.
    [](void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {},
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void* data, wl_data_device*, wl_data_offer* offer) {
      Selection(data, reinterpret_cast<wl_proxy*>(offer));
    },
};
// The primary selection.
const PrimaryOfferListener kPrimaryOfferListener = {&Offered};
const PrimaryDeviceListener kPrimaryDeviceListener = {
    [](void* data, wl_proxy*, wl_proxy* offer) { NewOffer(*static_cast<Answer*>(data), offer); },
    [](void* data, wl_proxy*, wl_proxy* offer) { Selection(data, offer); },
};

// Both kinds of offer are kept as plain wl_proxy pointers; the interface name that the proxy
// carries tells which calls fit it.
bool IsPrimaryOffer(wl_proxy* offer) {
  return std::strcmp(wl_proxy_get_class(offer), kPrimaryOffer.name) == 0;
}

// Must run inside the data_offer event: the offer's types follow as events of its own, and
// libwayland drops those that find no listener.
void NewOffer(Answer& answer, wl_proxy* offer) {
  // Creates the entry even if no type follows, so that the offer is still destroyed at the end.
  answer.offers[offer];
  if (IsPrimaryOffer(offer)) {
    wl_proxy_add_listener(
        offer, reinterpret_cast<void (**)(void)>(const_cast<PrimaryOfferListener*>(&kPrimaryOfferListener)),
        &answer);
  } else {
    wl_data_offer_add_listener(reinterpret_cast<wl_data_offer*>(offer), &kOfferListener, &answer);
  }
}

// Sends the destroy request and frees the proxy in one step, after which the pointer is dead.
void DestroyOffer(wl_proxy* offer) {
  if (IsPrimaryOffer(offer)) {
    wl_proxy_marshal_flags(offer, kOfferDestroy, nullptr, wl_proxy_get_version(offer),
                           WL_MARSHAL_FLAG_DESTROY);
  } else {
    wl_data_offer_destroy(reinterpret_cast<wl_data_offer*>(offer));
  }
}

// The globals that the questions take, bound once on an event queue of the program's own,
// so that none of their events is dispatched on Qt's. Never destroyed: Qt closes the
// connection as the application ends, after which nothing may touch them.
class Globals {
 public:
  static Globals* Get(wl_display* display) {
    // Made on the first call and bound to that call's display; a different display later gets
    // null.
    static Globals* const globals = new Globals(display);
    return globals->display_ == display ? globals : nullptr;
  }

  wl_display* display() const { return display_; }
  wl_event_queue* queue() const { return queue_; }
  wl_seat* seat() const { return seat_; }
  wl_data_device_manager* clipboard() const { return clipboard_; }
  wl_proxy* primary() const { return primary_; }

  // Takes the events that have come for the queue (a global withdrawn, say).
  void Update() { wl_display_dispatch_queue_pending(display_, queue_); }

 private:
  explicit Globals(wl_display* display) : display_(display) {
    static const wl_registry_listener listener = {&Globals::Global, &Globals::GlobalRemove};
    const OwnQueueRegistry own = BindOwnQueueRegistry(display_, listener, this);
    queue_ = own.queue;
    registry_ = own.registry;
    // Without a seat ReceiveWaylandSelection asks nothing and answers kUnknown, so a half-finished
    // binding is not used.
    if (!own.complete) seat_ = nullptr;
  }

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    auto* const self = static_cast<Globals*>(data);
    // The first seat announced is kept, and others are ignored while it lasts. Version 1 is
    // enough, since the seat only serves as an argument to the get-device requests.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      self->seat_name_ = name;
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 && version >= 3) {
      // Version 3 is the one whose offers have the two action events that kOfferListener fills
      // with empty handlers.
      self->clipboard_ = static_cast<wl_data_device_manager*>(
          wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
    } else if (std::strcmp(interface, kPrimaryManager.name) == 0) {
      self->primary_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kPrimaryManager, 1));
    }
  }

  static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* const self = static_cast<Globals*>(data);
    if (name == self->seat_name_) self->seat_ = nullptr;  // no more questions for it
  }

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  // The registry's number for the seat, which is all that a removal event gives to recognise it
  // by.
  uint32_t seat_name_ = 0;
  wl_data_device_manager* clipboard_ = nullptr;
  wl_proxy* primary_ = nullptr;
};

}  // namespace

WaylandSelectionText ReceiveWaylandSelection(wl_display* display, bool primary) {
  WaylandSelectionText result;
  Globals* const globals = display != nullptr ? Globals::Get(display) : nullptr;
  if (globals == nullptr) return result;
  // Brings in a seat's removal that arrived since the last question, before the seat is used.
  globals->Update();
  if (globals->seat() == nullptr ||
      (primary ? globals->primary() == nullptr : globals->clipboard() == nullptr))
    return result;

  // A device of the program's own for the question, given back after it: the compositor
  // tells a new device of the program with the keyboard's focus what the selection is.
  Answer answer;
  wl_proxy* device = nullptr;
  if (primary) {
    wl_proxy* const manager = globals->primary();
    // The new proxy inherits the manager's event queue. The null stands for the new id, which
    // libwayland fills in.
    device = wl_proxy_marshal_flags(manager, kManagerGetDevice, &kPrimaryDevice,
                                    wl_proxy_get_version(manager), 0, nullptr, globals->seat());
    if (device != nullptr)
      wl_proxy_add_listener(
          device,
          reinterpret_cast<void (**)(void)>(const_cast<PrimaryDeviceListener*>(&kPrimaryDeviceListener)),
          &answer);
  } else {
    wl_data_device* const data_device =
        wl_data_device_manager_get_data_device(globals->clipboard(), globals->seat());
    if (data_device != nullptr) wl_data_device_add_listener(data_device, &kDeviceListener, &answer);
    device = reinterpret_cast<wl_proxy*>(data_device);
  }
  if (device == nullptr) return result;
  // The compositor handles requests in order, so what it tells the new device on creation arrives
  // before the roundtrip's own reply. The listener has to be in place by now.
  const bool answered = wl_display_roundtrip_queue(display, globals->queue()) >= 0;

  if (answered && answer.selection_seen) {
    // Stands unless a known text type is found below: an empty selection, or one with images only,
    // ends here.
    result.state = WaylandSelectionText::State::kNoText;
    const auto found = answer.offers.find(answer.selection);
    if (answer.selection != nullptr && found != answer.offers.end()) {
      const std::vector<std::string>& types = found->second;
      const auto type = std::find_if(kTextTypes.begin(), kTextTypes.end(), [&](const TextType& text) {
        return std::find(types.begin(), types.end(), text.name) != types.end();
      });
      int ends[2] = {-1, -1};
      // O_CLOEXEC keeps the ends out of programs started meanwhile; a write end left open in one
      // would keep the reader from seeing the end of the text.
      if (type != kTextTypes.end() && pipe2(ends, O_CLOEXEC) == 0) {
        if (primary) {
          wl_proxy_marshal_flags(answer.selection, kOfferReceive, nullptr,
                                 wl_proxy_get_version(answer.selection), 0, type->name, ends[1]);
        } else {
          wl_data_offer_receive(reinterpret_cast<wl_data_offer*>(answer.selection), type->name, ends[1]);
        }
        // Were it left open, the reader would wait for an end of file that never comes, even after
        // the owner has finished.
        close(ends[1]);  // libwayland sends a copy of its own
        result = {WaylandSelectionText::State::kPipe, ends[0], type->utf8, type->name};
      } else if (type != kTextTypes.end()) {
        // No pipe could be made although there is text: kUnknown sends the caller on to Qt's
        // clipboard, where kNoText would pass for an empty one.
        result.state = WaylandSelectionText::State::kUnknown;
      }
    }
  }
  // Comes after the receive request, which needs the offer alive; the transfer goes on through the
  // pipe without it. No offer or device may outlive this call, as their listeners point to the
  // local `answer`.
  for (const auto& offer : answer.offers) DestroyOffer(offer.first);
  if (primary) {
    wl_proxy_marshal_flags(device, kDeviceDestroy, nullptr, wl_proxy_get_version(device),
                           WL_MARSHAL_FLAG_DESTROY);
  } else {
    wl_data_device_release(reinterpret_cast<wl_data_device*>(device));
  }
  // Requests are only buffered until now. Without the flush the owner might not hear of the
  // request while the reader's timeout is already running.
  wl_display_flush(display);
  return result;
}

}  // namespace widgets
