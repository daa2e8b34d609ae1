// SPDX-License-Identifier: MIT
// The X server as the program reaches it through xcb: whether Qt runs on its xcb platform,
// that platform's connection, a connection of the program's own, and atoms. Every X11 part
// of the program asks here, so that "are we on X11?" has one answer.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <string_view>

#include "base/peer_probe.h"
#include "base/posix.h"

namespace x11 {

// Whether Qt runs on its xcb platform (an X server, Xwayland included), and not natively on
// Wayland or on the offscreen platform of the tests.
bool OnX11();

// The xcb connection of Qt's xcb platform; nullptr on any other platform and before the
// application object exists.
xcb_connection_t* QtConnection();

// How the X server that `display` names answers the set-up of a connection, within the
// deadline, reached as xcb reaches it: ":0" (and "unix:0") by the abstract socket
// "/tmp/.X11-unix/X0" and the socket file of that name, ":0" then by TCP to localhost:6000;
// "host:0", "tcp/host:0", "inet6/[::1]:0" by TCP to port 6000 + 0; a socket's path ("/path"
// or "unix:/path", a screen number after it) by that socket. The first of them that takes the
// connection is asked. Any reply counts as an answer, a refusal of the authorization too: the
// server is there and speaks. The probe's connection goes to `kept` once the server answered:
// held until the program's own is made, it keeps an X server without other clients from
// resetting itself in between.
base::PeerAnswer ProbeServer(std::string_view display, std::chrono::steady_clock::time_point deadline,
                             base::UniqueFd* kept = nullptr);

// A connection of the program's own to the X server that DISPLAY names, closed when it goes;
// nullptr when that server refuses it. xcb waits for the server's reply without a limit: ask
// ProbeServer first whether it answers.
struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using OwnConnection = std::unique_ptr<xcb_connection_t, Disconnect>;
OwnConnection Connect();

// The atom named `name` on the server of `connection`, made if it is new; XCB_ATOM_NONE
// where the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

}  // namespace x11
