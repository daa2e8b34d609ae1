// SPDX-License-Identifier: MIT
// The desktop's message buses, weighed before Qt starts. Qt's D-Bus
// connection, its AT-SPI bridge, the GTK theme's AT-SPI bridge and GIO all
// wait without a time-out on a bus that accepts a connection and then never answers (a
// stopped or hung daemon, a command that never speaks), and libdbus even blocks in
// connect() on a socket whose queue of waiting connections is full: the window would never
// appear. A bus that does not answer a Hello within about a second therefore counts as no
// bus for the whole run: its address in the environment is replaced by one where nothing
// listens, so that every library finds no bus at once, and none starts a new one instead
// (as they would without any address). A bus that answers is left as it is.
//
// The connections are sd-bus's (libsystemd): it connects without blocking, so that each
// step (the connection, the SASL handshake, the Hello and the calls) is bounded by the
// check's own deadline.
#pragma once

#include <chrono>
#include <string>

namespace shell {

// What a Hello to a bus found out.
enum class BusAnswer {
  kAnswers,  // a bus took the connection and answered (also with a refusal)
  kSilent,   // something is there (a socket that takes connections, a command that runs), but
             // no answer came in time, or its queue is too full to take one
  kAbsent,   // nothing to connect to: no socket, a refused connection, a transport sd-bus
             // cannot speak (such as autolaunch:), a malformed entry
};

// An address where no bus can ever listen: connecting to it fails at once.
inline constexpr const char* kNoBusAddress = "unix:path=/dev/null";

struct BusHelloResult {
  BusAnswer answer = BusAnswer::kAbsent;
  // Where it answered: the address from the entry that answered on, so that a library
  // given it goes straight there. Empty unless the answer is kAnswers.
  std::string address;
};

// Tries the entries of a D-Bus address ("transport:key=value,..." separated by ";": unix
// path and abstract, tcp, unixexec) in order, as libdbus and GDBus do, each within its share of
// `timeout`: the first that connects and answers the handshake and the Hello serves. A
// silent entry does not keep those after it from their turn.
BusHelloResult HelloBus(const std::string& address, std::chrono::milliseconds timeout);

// Weighs the session bus (DBUS_SESSION_BUS_ADDRESS, or where unset the user's bus socket
// in XDG_RUNTIME_DIR that libdbus and GDBus would use) and the AT-SPI bus
// (AT_SPI_BUS_ADDRESS, or where unset the one that org.a11y.Bus names on the session bus,
// if that service runs), each step within `timeout`. A session bus that does not answer is
// replaced by kNoBusAddress; an AT-SPI bus (or its launcher) that does not answer
// is replaced by kNoBusAddress in AT_SPI_BUS_ADDRESS, and NO_AT_BRIDGE keeps the GTK
// bridge away from it. An address whose first entries do not serve is narrowed to the
// entry that does. Call it before any thread starts: it changes the environment, for this
// process alone: the programs that it starts get the user's values back
// (base::UserEnvironment).
void PassOverSilentBuses(std::chrono::milliseconds timeout);

}  // namespace shell
