// SPDX-License-Identifier: MIT
#include "shell/bus_hello.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/posix.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

// One place of an address: a socket path, or an abstract name (with its leading 0x00).
struct Place {
  bool unix_socket = false;  // false: a transport that is not weighed here
  std::string socket_name;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Values in an address are %-escaped.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
        HexDigit(value[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2])));
      i += 2;
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

std::vector<Place> ParseAddress(std::string_view address) {
  std::vector<Place> places;
  while (!address.empty()) {
    const auto semicolon = address.find(';');
    const std::string_view entry = address.substr(0, semicolon);
    address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
    if (entry.empty()) continue;
    const auto colon = entry.find(':');
    Place place;
    if (colon != std::string_view::npos && entry.substr(0, colon) == "unix") {
      std::string_view params = entry.substr(colon + 1);
      while (!params.empty()) {
        const auto comma = params.find(',');
        const std::string_view param = params.substr(0, comma);
        params = comma == std::string_view::npos ? std::string_view() : params.substr(comma + 1);
        const auto equals = param.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = param.substr(0, equals);
        const std::string value = Unescape(param.substr(equals + 1));
        if (key == "path") place = {true, value};
        if (key == "abstract") place = {true, std::string(1, '\0') + value};
      }
    }
    places.push_back(place);
  }
  return places;
}

// A connection to a bus, every step bounded by one deadline.
class BusConnection {
 public:
  explicit BusConnection(Clock::time_point deadline) : deadline_(deadline) {}

  // Connects to the first place of `address` that takes the connection.
  BusAnswer Connect(const std::string& address) {
    for (const Place& place : ParseAddress(address)) {
      if (!place.unix_socket) return BusAnswer::kUnknown;
      sockaddr_un socket_address{};
      if (place.socket_name.empty() || place.socket_name.size() >= sizeof socket_address.sun_path) continue;
      socket_address.sun_family = AF_UNIX;
      std::memcpy(socket_address.sun_path, place.socket_name.data(), place.socket_name.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + place.socket_name.size() +
                                                 (place.socket_name.front() == '\0' ? 0 : 1));
      fd_ = base::UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (!fd_.valid()) return BusAnswer::kAbsent;
      const int result = base::RetryOnEintr(
          [&] { return connect(fd_.get(), reinterpret_cast<const sockaddr*>(&socket_address), length); });
      // A full queue of waiting connections (a stopped daemon's) says "try again": that
      // is a bus that does not answer, unless the connection is taken in time.
      if (result == 0) return BusAnswer::kAnswers;
      if (errno == EAGAIN || errno == EINPROGRESS) {
        if (!Wait(POLLOUT)) return BusAnswer::kSilent;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
          return BusAnswer::kAnswers;
      }
      fd_.Reset();
    }
    return BusAnswer::kAbsent;
  }

  // The EXTERNAL authentication (the peer's credentials) and the Hello that every client
  // owes the bus first. False when no answer came in time; an answer of any kind counts.
  bool Authenticate() {
    std::string uid = std::to_string(getuid());
    std::string command = std::string(1, '\0') + "AUTH EXTERNAL ";
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : uid) {
      command.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
      command.push_back(kHex[static_cast<unsigned char>(c) & 0xF]);
    }
    command += "\r\n";
    if (!Send(command)) return false;
    const auto line_end = ReadUntil("\r\n");
    if (!line_end) return false;
    const bool ok = buffer_.compare(0, 3, "OK ") == 0;
    buffer_.erase(0, *line_end + 2);
    if (!ok) {
      refused_ = true;
      return true;
    }
    return Send("BEGIN\r\n");
  }

  // Sends a method call to the bus's own object or to `destination`; its reply's body, or
  // nothing when it did not come in time (or the bus refused the call).
  std::optional<std::string> Call(const std::string& destination, const std::string& path,
                                  const std::string& interface, const std::string& member,
                                  const std::optional<std::string>& argument, std::uint8_t flags = 0) {
    if (refused_) return std::nullopt;
    const std::uint32_t serial = ++serial_;
    if (!Send(MethodCall(serial, destination, path, interface, member, argument, flags))) return std::nullopt;
    for (;;) {
      auto message = ReadMessage();
      if (!message) return std::nullopt;
      if (message->reply_serial != serial) continue;  // a signal, such as NameAcquired
      if (message->type != kMethodReturn) return std::string();
      return message->body;
    }
  }

  bool TimedOut() const { return timed_out_; }
  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

 private:
  static constexpr std::uint8_t kMethodCall = 1;
  static constexpr std::uint8_t kMethodReturn = 2;

  struct Message {
    std::uint8_t type = 0;
    std::uint32_t reply_serial = 0;
    std::string body;
  };

  // Little-endian writer of the wire format; alignment counts from the message's start.
  struct Writer {
    std::string bytes;
    void Align(std::size_t n) {
      while (bytes.size() % n != 0) bytes.push_back('\0');
    }
    void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) {
      Align(4);
      for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void String(const std::string& s) {
      U32(static_cast<std::uint32_t>(s.size()));
      bytes += s;
      bytes.push_back('\0');
    }
    void Signature(const std::string& s) {
      U8(static_cast<std::uint8_t>(s.size()));
      bytes += s;
      bytes.push_back('\0');
    }
  };

  static std::string MethodCall(std::uint32_t serial, const std::string& destination, const std::string& path,
                                const std::string& interface, const std::string& member,
                                const std::optional<std::string>& argument, std::uint8_t flags) {
    Writer body;
    if (argument) body.String(*argument);
    Writer header;
    header.U8('l');
    header.U8(kMethodCall);
    header.U8(flags);
    header.U8(1);
    header.U32(static_cast<std::uint32_t>(body.bytes.size()));
    header.U32(serial);
    header.U32(0);  // the length of the header fields, known below
    const auto field = [&](std::uint8_t code, char type, const std::string& value) {
      header.Align(8);
      header.U8(code);
      header.Signature(std::string(1, type));
      if (type == 'g') {
        header.Signature(value);
      } else {
        header.String(value);
      }
    };
    field(1, 'o', path);
    field(2, 's', interface);
    field(3, 's', member);
    field(6, 's', destination);
    if (argument) field(8, 'g', "s");
    const auto fields = static_cast<std::uint32_t>(header.bytes.size() - 16);
    for (int i = 0; i < 4; ++i) header.bytes[12 + i] = static_cast<char>(fields >> (8 * i));
    header.Align(8);
    return header.bytes + body.bytes;
  }

  // Waits until the socket is ready for `events`; false at the deadline.
  bool Wait(short events) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) {
        timed_out_ = true;
        return false;
      }
      pollfd entry{fd_.get(), events, 0};
      const int ready = poll(&entry, 1, static_cast<int>(left));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  bool Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t sent = send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent > 0) {
        done += static_cast<std::size_t>(sent);
      } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!Wait(POLLOUT)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // Reads until the buffer holds at least `size` bytes.
  bool Fill(std::size_t size) {
    // No message that this needs is anywhere near this long.
    if (size > (1U << 20)) return false;
    while (buffer_.size() < size) {
      char chunk[4096];
      const ssize_t got = recv(fd_.get(), chunk, sizeof chunk, 0);
      if (got > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(got));
      } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!Wait(POLLIN)) return false;
      } else {
        return false;  // closed by the bus, or broken
      }
    }
    return true;
  }

  std::optional<std::size_t> ReadUntil(std::string_view end) {
    for (;;) {
      const auto at = buffer_.find(end);
      if (at != std::string::npos) return at;
      if (!Fill(buffer_.size() + 1)) return std::nullopt;
    }
  }

  std::uint32_t U32At(std::size_t at, bool little) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(buffer_[at + static_cast<std::size_t>(i)]);
      v |= static_cast<std::uint32_t>(byte) << (8 * (little ? i : 3 - i));
    }
    return v;
  }

  static std::size_t Aligned(std::size_t at, std::size_t n) { return (at + n - 1) / n * n; }

  std::optional<Message> ReadMessage() {
    if (!Fill(16)) return std::nullopt;
    const bool little = buffer_[0] == 'l';
    const std::size_t body_size = U32At(4, little);
    const std::size_t fields_size = U32At(12, little);
    if (body_size > (1U << 20) || fields_size > (1U << 20)) return std::nullopt;
    const std::size_t fields_end = 16 + fields_size;
    const std::size_t total = Aligned(fields_end, 8) + body_size;
    if (!Fill(total)) return std::nullopt;
    Message message;
    message.type = static_cast<std::uint8_t>(buffer_[1]);
    std::size_t at = 16;
    while (at < fields_end) {
      at = Aligned(at, 8);
      if (at + 2 > fields_end) break;
      const auto code = static_cast<std::uint8_t>(buffer_[at]);
      const auto signature_size = static_cast<std::uint8_t>(buffer_[at + 1]);
      if (signature_size != 1 || at + 4 > fields_end) return std::nullopt;
      const char type = buffer_[at + 2];
      at += 4;
      if (type == 'u') {
        at = Aligned(at, 4);
        if (at + 4 > fields_end) return std::nullopt;
        if (code == 5) message.reply_serial = U32At(at, little);
        at += 4;
      } else if (type == 's' || type == 'o') {
        at = Aligned(at, 4);
        if (at + 4 > fields_end) return std::nullopt;
        at += 4 + static_cast<std::size_t>(U32At(at, little)) + 1;
      } else if (type == 'g') {
        at += 1 + static_cast<std::size_t>(static_cast<std::uint8_t>(buffer_[at])) + 1;
      } else {
        return std::nullopt;
      }
    }
    message.body = buffer_.substr(Aligned(fields_end, 8), body_size);
    // The results read here (a boolean, a string) start with a 32-bit number, which the
    // callers read as little-endian: turn a big-endian one round.
    if (!little && message.body.size() >= 4) {
      std::swap(message.body[0], message.body[3]);
      std::swap(message.body[1], message.body[2]);
    }
    buffer_.erase(0, total);
    return message;
  }

  Clock::time_point deadline_;
  base::UniqueFd fd_;
  std::string buffer_;
  std::uint32_t serial_ = 0;
  bool timed_out_ = false;
  bool refused_ = false;
};

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

BusAnswer Hello(BusConnection& bus, const std::string& address) {
  const BusAnswer connected = bus.Connect(address);
  if (connected != BusAnswer::kAnswers) return connected;
  if (!bus.Authenticate()) return bus.TimedOut() ? BusAnswer::kSilent : BusAnswer::kAnswers;
  if (!bus.Call(kBusName, kBusPath, kBusName, "Hello", std::nullopt) && bus.TimedOut())
    return BusAnswer::kSilent;
  return BusAnswer::kAnswers;
}

std::uint32_t U32Le(const std::string& bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
  return v;
}

// Where the libraries look for the session bus when no address is set: the user's bus
// socket in the runtime folder, if it is there.
std::optional<std::string> SessionBusAddress() {
  if (auto address = base::NonEmptyEnv("DBUS_SESSION_BUS_ADDRESS")) return address;
  const auto runtime_dir = base::NonEmptyEnv("XDG_RUNTIME_DIR");
  if (!runtime_dir) return std::nullopt;
  const std::string path = *runtime_dir + "/bus";
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  return "unix:path=" + path;
}

void PassOverAccessibilityBus() {
  setenv("AT_SPI_BUS_ADDRESS", kNoBusAddress, 1);
  setenv("NO_AT_BRIDGE", "1", 1);
}

}  // namespace

BusAnswer HelloBus(const std::string& address, std::chrono::milliseconds timeout) {
  BusConnection bus(Clock::now() + timeout);
  return Hello(bus, address);
}

void PassOverSilentBuses(std::chrono::milliseconds timeout) {
  const auto session_address = SessionBusAddress();
  BusConnection session(Clock::now() + timeout);
  const BusAnswer session_answer = session_address ? Hello(session, *session_address) : BusAnswer::kAbsent;
  if (session_answer == BusAnswer::kSilent) setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);

  if (const auto a11y_address = base::NonEmptyEnv("AT_SPI_BUS_ADDRESS")) {
    if (HelloBus(*a11y_address, timeout) == BusAnswer::kSilent) PassOverAccessibilityBus();
    return;
  }
  if (session_answer != BusAnswer::kAnswers) return;
  // The bridges ask the service org.a11y.Bus (the accessibility bus's launcher) for the
  // bus, if it runs; asked whether it runs, the session bus starts nothing.
  BusConnection& a11y_query = session;
  a11y_query.SetDeadline(Clock::now() + timeout);
  const auto owned =
      a11y_query.Call(kBusName, kBusPath, kBusName, "NameHasOwner", std::string("org.a11y.Bus"));
  if (!owned || owned->size() < 4 || U32Le(*owned) == 0) return;
  constexpr std::uint8_t kNoAutoStart = 2;
  const auto reply = a11y_query.Call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                     std::nullopt, kNoAutoStart);
  if (!reply) {
    if (a11y_query.TimedOut()) PassOverAccessibilityBus();
    return;
  }
  if (reply->size() < 4) return;
  const std::size_t size = U32Le(*reply);
  if (size > reply->size() - 4) return;
  if (HelloBus(reply->substr(4, size), timeout) == BusAnswer::kSilent) PassOverAccessibilityBus();
}

}  // namespace shell
