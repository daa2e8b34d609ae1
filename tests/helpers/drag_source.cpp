// SPDX-License-Identifier: MIT
// Another program that drags a text onto a window over the X drag-and-drop protocol (Xdnd
// version 5), as a file manager or a browser does, for the end-to-end tests:
//
//   tarvik_drag_source WINDOW X Y TEXT [silent|atom]
//
// It enters WINDOW (an X window id), moves to X Y (the window's own coordinates), drops
// there once the window has said it takes the drop, and then answers the window's requests
// for the text as UTF8_STRING. Like Qt's own drag sources, it hands the text only to a
// request that carries the drop's time. With "silent" it never answers at all, as a drag
// source that hangs; with "atom" it answers every request with a list of atoms (type ATOM,
// format 32) instead of the text, one whose bytes would read "7" if taken for one. It
// prints "status accepted=N" when the window answers the move, "request target=NAME" for
// each request for the text, and "finished accepted=N" when the window says it is done
// with the drop, then ends (1 when no answer came within 60 s).
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

xcb_connection_t* connection = nullptr;

xcb_atom_t Atom(const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string AtomName(xcb_atom_t atom) {
  std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
      xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr), &std::free);
  if (!reply) return "?";
  return {xcb_get_atom_name_name(reply.get()),
          static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

void Send(xcb_window_t target, xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3,
          uint32_t d4) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = target;
  message.type = type;
  message.data.data32[0] = d0;
  message.data.data32[1] = d1;
  message.data.data32[2] = d2;
  message.data.data32[3] = d3;
  message.data.data32[4] = d4;
  xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

// The next event, waiting at most until `deadline`; null once it has passed.
xcb_generic_event_t* NextEvent(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) return event;
    if (xcb_connection_has_error(connection) != 0) return nullptr;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return nullptr;
    pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: %s WINDOW X Y TEXT [silent|atom]\n", argv[0]);
    return 2;
  }
  const auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  const std::string text = argv[4];
  const bool silent = argc == 6 && std::strcmp(argv[5], "silent") == 0;
  const bool atoms = argc == 6 && std::strcmp(argv[5], "atom") == 0;

  connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t source = xcb_generate_id(connection);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

  const xcb_atom_t utf8 = Atom("UTF8_STRING");
  const xcb_atom_t types[3] = {utf8, Atom("text/plain;charset=utf-8"), Atom("text/plain")};
  const xcb_atom_t selection = Atom("XdndSelection");
  const xcb_atom_t copy = Atom("XdndActionCopy");

  // A server time for the drag, from a property change on the source's own window.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, Atom("XdndTypeList"), XCB_ATOM_ATOM, 32, 3,
                      types);
  xcb_flush(connection);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  while (time == XCB_CURRENT_TIME) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(NextEvent(deadline), &std::free);
    if (!event) return 1;
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
      time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
  }
  xcb_set_selection_owner(connection, source, selection, time);

  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> root_point(
      xcb_translate_coordinates_reply(
          connection,
          xcb_translate_coordinates(connection, target, screen->root, static_cast<int16_t>(x),
                                    static_cast<int16_t>(y)),
          nullptr),
      &std::free);
  if (!root_point) {
    std::fprintf(stderr, "no window %s\n", argv[1]);
    return 2;
  }
  const auto point =
      (static_cast<uint32_t>(root_point->dst_x) << 16) | static_cast<uint16_t>(root_point->dst_y);
  Send(target, Atom("XdndEnter"), source, 5U << 24, types[0], types[1], types[2]);
  Send(target, Atom("XdndPosition"), source, 0, point, time, copy);

  const xcb_atom_t status = Atom("XdndStatus");
  const xcb_atom_t finished = Atom("XdndFinished");
  const xcb_timestamp_t drop_time = time + 1;
  bool dropped = false;
  while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{NextEvent(deadline), &std::free}) {
    const int type = event->response_type & 0x7F;
    if (type == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (message->type == status && !dropped) {
        const bool accepted = (message->data.data32[1] & 1U) != 0;
        std::printf("status accepted=%d\n", accepted ? 1 : 0);
        std::fflush(stdout);
        if (!accepted) {
          Send(target, Atom("XdndLeave"), source, 0, 0, 0, 0);
          return 1;
        }
        Send(target, Atom("XdndDrop"), source, 0, drop_time, 0, 0);
        dropped = true;
      } else if (message->type == finished) {
        std::printf("finished accepted=%d\n", (message->data.data32[1] & 1U) != 0 ? 1 : 0);
        return 0;
      }
    } else if (type == XCB_SELECTION_REQUEST) {
      const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
      std::printf("request target=%s\n", AtomName(request->target).c_str());
      std::fflush(stdout);
      if (silent) continue;
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = request->time;
      notify.requestor = request->requestor;
      notify.selection = request->selection;
      notify.target = request->target;
      notify.property = XCB_ATOM_NONE;
      const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
      if (atoms) {
        // The atom numbered as the code of '7'.
        const xcb_atom_t list[1] = {'7'};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM,
                            32, 1, list);
        notify.property = property;
      } else if (request->time == drop_time && request->target == utf8) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8,
                            static_cast<uint32_t>(text.size()), text.data());
        notify.property = property;
      }
      xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&notify));
      xcb_flush(connection);
    }
  }
  std::fprintf(stderr, "no answer from the window within 60 s\n");
  return 1;
}
