// SPDX-License-Identifier: MIT
// Asks the window manager to maximise a window, as a pager or a user's key would: the EWMH
// _NET_WM_STATE message (add _NET_WM_STATE_MAXIMIZED_VERT and _HORZ) sent to the root window.
// xdotool has no such command before version 3.20210804, Debian 12's being older.
//
//   tarvik_maximise WINDOW   (the window's id, decimal or 0x hexadecimal; the server is $DISPLAY)

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
  if (argc != 2 || window == 0 || *end != '\0') {
    std::fprintf(stderr, "usage: %s WINDOW\n", argv[0]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window);
  message.type = Atom(c, "_NET_WM_STATE");
  message.data.data32[0] = 1;  // add
  message.data.data32[1] = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
  message.data.data32[2] = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
  message.data.data32[3] = 2;  // from a pager, on the user's behalf
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  // A round trip: the server has taken the message before the connection closes.
  xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const int failed = sync ? 0 : 1;
  std::free(sync);
  xcb_disconnect(c);
  return failed;
}
