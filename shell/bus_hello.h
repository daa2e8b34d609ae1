// SPDX-License-Identifier: MIT
// The desktop's message buses, weighed before the toolkit starts. The toolkit's D-Bus
// connection, its accessibility bridge, the GTK theme's accessibility bridge and GIO all
// wait without a time-out on a bus that accepts a connection and then never answers (a
// stopped or hung daemon), and the window would never appear. A bus that does not answer
// a hello within about a second therefore counts as no bus for the whole run: its address
// in the environment is replaced by one where nothing listens, so that every library
// finds no bus at once, and none starts a new one instead (as they would without any
// address). A bus that answers is left as it is.
#pragma once

#include <chrono>
#include <string>

namespace shell {

// What a hello to a bus found out.
enum class BusAnswer {
  kAnswers,  // the bus took the connection and answered (also with a refusal)
  kSilent,   // a connection was made, or is waiting to be taken, but no answer came in time
  kAbsent,   // nothing listens at any of the address's places
  kUnknown,  // the address names a transport that is not weighed here: left to the libraries
};

// An address where no bus can ever listen: connecting to it fails at once.
inline constexpr const char* kNoBusAddress = "unix:path=/dev/null";

// Connects to the bus of a D-Bus address (a list of "transport:key=value,..." entries, the
// first that connects serving), authenticates and says Hello, all within `timeout`.
BusAnswer HelloBus(const std::string& address, std::chrono::milliseconds timeout);

// Weighs the session bus (DBUS_SESSION_BUS_ADDRESS, or where unset the user's bus socket
// in XDG_RUNTIME_DIR that the libraries would use) and the accessibility bus
// (AT_SPI_BUS_ADDRESS, or where unset the one that org.a11y.Bus names on the session bus,
// if that service runs), each within `timeout`. A session bus that does not answer is
// replaced by kNoBusAddress; an accessibility bus (or its launcher) that does not answer
// is replaced by kNoBusAddress in AT_SPI_BUS_ADDRESS, and NO_AT_BRIDGE keeps the GTK
// bridge away from it. Call it before any thread starts: it changes the environment.
void PassOverSilentBuses(std::chrono::milliseconds timeout);

}  // namespace shell
