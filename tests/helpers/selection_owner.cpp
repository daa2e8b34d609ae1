// SPDX-License-Identifier: MIT
// Another program that owns an X selection and answers requests for its text wrongly, for
// the end-to-end tests:
//
//   tarvik_selection_owner SELECTION atom|silent
//
// It takes SELECTION (CLIPBOARD or PRIMARY) and, with "atom", answers every request for a
// conversion, whatever its target, with a property of type ATOM in format 32 (a list of
// atoms, whose bytes would read "7" as a text); with "silent" it never answers, as an owner
// that hangs. It prints "owner" once the selection is its own and "request target=NAME"
// for each request, and ends when it loses the selection.
#include <xcb/xcb.h>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "atom") != 0 && std::strcmp(argv[2], "silent") != 0)) {
    std::fprintf(stderr, "usage: %s SELECTION atom|silent\n", argv[0]);
    return 2;
  }
  const bool silent = std::strcmp(argv[2], "silent") == 0;
  connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t owner = xcb_generate_id(connection);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t selection = Atom(argv[1]);
  // A server time for taking the selection, from a property change on the owner's own window.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, owner, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5,
                      "owner");
  xcb_flush(connection);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  while (time == XCB_CURRENT_TIME) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(connection),
                                                                     &std::free);
    if (!event) return 1;
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
      time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
  }
  xcb_set_selection_owner(connection, owner, selection, time);
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> current(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr),
      &std::free);
  if (!current || current->owner != owner) {
    std::fprintf(stderr, "cannot take %s\n", argv[1]);
    return 1;
  }
  std::printf("owner\n");
  std::fflush(stdout);

  // A list of one atom that every server has: the one numbered as the code of '7', whose
  // bytes read "7" and a 0x00 where they are taken for a text.
  const xcb_atom_t list[1] = {'7'};
  while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_wait_for_event(connection),
                                                                          &std::free}) {
    const int type = event->response_type & 0x7F;
    if (type == XCB_SELECTION_CLEAR) return 0;
    if (type != XCB_SELECTION_REQUEST) continue;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
    std::printf("request target=%s\n", AtomName(request->target).c_str());
    std::fflush(stdout);
    if (silent) continue;
    const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 1,
                        list);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = property;
    xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
  }
  return 1;
}
