// SPDX-License-Identifier: MIT
// The X server as the program reaches it through xcb: whether Qt runs on its xcb platform,
// that platform's connection, a connection of the program's own, and atoms. Every X11 part
// of the program asks here, so that "are we on X11?" has one answer.
#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace x11 {

// Whether Qt runs on its xcb platform (an X server, Xwayland included), and not natively on
// Wayland or on the offscreen platform of the tests.
bool OnX11();

// The xcb connection of Qt's xcb platform; nullptr on any other platform and before the
// application object exists.
xcb_connection_t* QtConnection();

// A connection of the program's own to the X server that DISPLAY names, closed when it goes;
// nullptr when that server does not answer.
struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using OwnConnection = std::unique_ptr<xcb_connection_t, Disconnect>;
OwnConnection Connect();

// The atom named `name` on the server of `connection`, made if it is new; XCB_ATOM_NONE
// where the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

}  // namespace x11
