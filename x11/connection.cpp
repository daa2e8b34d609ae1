// SPDX-License-Identifier: MIT
#include "x11/connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace x11 {
namespace {

// A socket address to try, with its size.
struct ServerAddress {
  sockaddr_storage storage{};
  socklen_t size = 0;
};

std::optional<ServerAddress> UnixAddress(std::string_view path, bool abstract) {
  // An abstract name is the path after a NUL, exactly as long as the address says; a path
  // ends at its NUL.
  const std::string name = abstract ? std::string(1, '\0').append(path) : std::string(path);
  const auto unix_address = base::UnixSocketAddress(name);
  if (!unix_address || path.empty()) return std::nullopt;
  ServerAddress address;
  std::memcpy(&address.storage, &*unix_address, sizeof *unix_address);
  address.size = abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())
                          : static_cast<socklen_t>(sizeof(sockaddr_un));
  return address;
}

// The addresses of `host`'s port (a name or a number; an IPv6 number in brackets); IPv4 or
// IPv6 alone for the protocols "inet" and "inet6".
void AddTcpAddresses(std::string host, std::string_view protocol, unsigned port,
                     std::vector<ServerAddress>& addresses) {
  addrinfo hints{};
  hints.ai_family = protocol == "inet" ? AF_INET : protocol == "inet6" ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    hints.ai_family = AF_INET6;
    hints.ai_flags |= AI_NUMERICHOST;
  }
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ServerAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.size = entry->ai_addrlen;
    addresses.push_back(address);
  }
  freeaddrinfo(found);
}

// A socket's path with an optional screen number after it ("/path.1"): the path.
std::optional<std::string> SocketPath(std::string_view name) {
  struct stat info = {};
  std::string path(name);
  if (stat(path.c_str(), &info) == 0) return path;
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || dot + 1 == path.size() ||
      path.find_first_not_of("0123456789", dot + 1) != std::string::npos)
    return std::nullopt;
  path.resize(dot);
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return path;
}

// Where the X server of `display` is reached, in the order in which xcb tries.
std::vector<ServerAddress> ServerAddresses(std::string_view display) {
  std::vector<ServerAddress> addresses;
  if (display.substr(0, 6) == "unix:/") display.remove_prefix(5);
  if (display.substr(0, 1) == "/") {
    if (const auto path = SocketPath(display)) {
      if (auto address = UnixAddress(*path, false)) addresses.push_back(*address);
    }
    return addresses;
  }
  std::string_view protocol;
  if (const auto slash = display.rfind('/'); slash != std::string_view::npos) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return addresses;
  const std::string_view host = display.substr(0, colon);
  std::string_view number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string_view::npos)
    return addresses;
  const unsigned server = static_cast<unsigned>(std::stoul(std::string(number)));
  constexpr unsigned kTcpPortBase = 6000;
  if (server > 65535 - kTcpPortBase) return addresses;
  const bool tcp_protocol =
      protocol.empty() || protocol == "tcp" || protocol == "inet" || protocol == "inet6";
  if (protocol != "unix" && !host.empty() && host != "unix") {
    if (tcp_protocol) AddTcpAddresses(std::string(host), protocol, kTcpPortBase + server, addresses);
    return addresses;
  }
  if (!protocol.empty() && protocol != "unix") return addresses;
  const std::string file = "/tmp/.X11-unix/X" + std::string(number);
  for (const bool abstract : {true, false}) {
    if (auto address = UnixAddress(file, abstract)) addresses.push_back(*address);
  }
  // Without any protocol or host, xcb tries the local machine's TCP port last.
  if (protocol.empty() && host.empty())
    AddTcpAddresses("localhost", protocol, kTcpPortBase + server, addresses);
  return addresses;
}

}  // namespace

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* QtConnection() {
  if (!qGuiApp || !OnX11()) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

base::PeerAnswer ProbeServer(std::string_view display, std::chrono::steady_clock::time_point deadline,
                             base::UniqueFd* kept) {
  // The set-up request without any authorization, little-endian ("l"), protocol 11.0: a
  // server that wants one refuses it, which is an answer too.
  static constexpr char kSetUp[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const ServerAddress& address : ServerAddresses(display)) {
    const base::PeerAnswer answer =
        base::AskPeer(reinterpret_cast<const sockaddr*>(&address.storage), address.size,
                      std::string_view(kSetUp, sizeof kSetUp), deadline, kept);
    // xcb stays with the first address that takes the connection.
    if (answer != base::PeerAnswer::kAbsent) return answer;
  }
  return base::PeerAnswer::kAbsent;
}

OwnConnection Connect() {
  OwnConnection connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) return nullptr;
  return connection;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace x11
