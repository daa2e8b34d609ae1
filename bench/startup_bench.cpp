// SPDX-License-Identifier: MIT
// Start-up time and peak memory of a window program on the X server in DISPLAY.
//
//   startup_bench RUNS TITLE PROGRAM [TITLE PROGRAM ...]
//
// PROGRAM is a path, optionally preceded by NAME=VALUE words that are set in the launched program's
// environment only ("XDG_CURRENT_DESKTOP=MATE /path/program"), so that variants of one program can take
// turns in one run. Launches each program RUNS times, the programs taking turns, and times each launch
// from just before fork to the MapNotify of its top-level window whose title (_NET_WM_NAME, else WM_NAME)
// is TITLE: on a server without compositing the window's first paint follows the map in the same turn of
// its event loop. The program is then left running for a further 300 ms to finish painting; its
// proportional set size (PSS: each page shared with other processes counted by its share) and resident
// pages are read from /proc/PID/smaps_rollup while the window stands; it is ended with SIGTERM, and its
// peak resident memory and the processor time it used (user and system; the idle 300 ms cost next to
// nothing) taken from wait4. The processor time moves less with the machine's load than the time to the
// window does. The first launch of each program warms the caches and is not counted. Prints one line per
// program: median and minimum time in ms, median processor time in ms, median peak resident memory,
// median PSS and median resident memory in KiB, then the word "program" and PROGRAM as given.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                             nullptr),
      &std::free);
  if (!reply || reply->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

struct Result {
  double ms;
  long peak_kib;
  double cpu_ms;
  long pss_kib;
  long rss_kib;
};

// The "Pss:" and "Rss:" lines of /proc/PID/smaps_rollup, in KiB; -1 where missing.
void ReadRollup(pid_t pid, long& pss_kib, long& rss_kib) {
  pss_kib = rss_kib = -1;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value = 0;
  std::string unit;
  while (in >> key) {
    if (key == "Pss:" || key == "Rss:") {
      if (!(in >> value >> unit)) break;
      (key == "Pss:" ? pss_kib : rss_kib) = value;
    }
    in.ignore(1 << 20, '\n');
  }
}

class Watcher {
 public:
  Watcher() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) {
      std::fprintf(stderr, "cannot open the display\n");
      std::exit(2);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    net_wm_name_ = Atom(c_, "_NET_WM_NAME");
    xcb_flush(c_);
  }
  ~Watcher() { xcb_disconnect(c_); }

  std::string Title(xcb_window_t w) {
    std::string title = Property(c_, w, net_wm_name_);
    return title.empty() ? Property(c_, w, XCB_ATOM_WM_NAME) : title;
  }

  // Waits until a window titled `title` is mapped; false after 30 s.
  bool WaitMapped(const std::string& title) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c_), &std::free);
      if (!event) {
        if (xcb_connection_has_error(c_)) return false;
        usleep(200);
        continue;
      }
      const auto type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
        if (e->parent != root_) continue;
        // Hear of the window's own map even once a window manager has framed it.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, e->window, XCB_CW_EVENT_MASK, &mask);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, e->window), nullptr),
            &std::free);
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED && Title(e->window) == title)
          return true;
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
        if (e->event == e->window && Title(e->window) == title) return true;
      }
    }
    return false;
  }

  void Drain() {
    while (auto* e = xcb_poll_for_event(c_)) std::free(e);
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t net_wm_name_ = 0;
};

// A PROGRAM argument taken apart: the environment words before the path, and the path.
struct Command {
  std::vector<std::pair<std::string, std::string>> env;
  std::string path;
};

Command ParseCommand(const std::string& text) {
  Command command;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const std::size_t equals = word.find('=');
    if (command.path.empty() && equals != std::string::npos && equals > 0 && word[0] != '/')
      command.env.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    else
      command.path = word;
  }
  return command;
}

bool Launch(Watcher& watcher, const std::string& title, const Command& command, Result& result) {
  watcher.Drain();
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : command.env) setenv(name.c_str(), value.c_str(), 1);
    const char* const path = command.path.c_str();
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return false;
  const bool mapped = watcher.WaitMapped(title);
  const auto stop = Clock::now();
  usleep(300'000);
  long pss_kib = -1;
  long rss_kib = -1;
  ReadRollup(pid, pss_kib, rss_kib);
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  result = {std::chrono::duration<double, std::milli>(stop - start).count(), usage.ru_maxrss,
            ms(usage.ru_utime) + ms(usage.ru_stime), pss_kib, rss_kib};
  return mapped;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 2) % 2 != 0) {
    std::fprintf(stderr, "usage: %s RUNS TITLE PROGRAM [TITLE PROGRAM ...]\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int programs = (argc - 2) / 2;
  Watcher watcher;
  std::vector<std::vector<double>> times(static_cast<std::size_t>(programs));
  std::vector<std::vector<double>> peaks(static_cast<std::size_t>(programs));
  std::vector<std::vector<double>> cpu(static_cast<std::size_t>(programs));
  std::vector<std::vector<double>> pss(static_cast<std::size_t>(programs));
  std::vector<std::vector<double>> rss(static_cast<std::size_t>(programs));
  std::vector<Command> commands;
  for (int p = 0; p < programs; ++p) commands.push_back(ParseCommand(argv[3 + 2 * p]));
  for (int run = 0; run <= runs; ++run) {
    for (int p = 0; p < programs; ++p) {
      Result r{};
      if (!Launch(watcher, argv[2 + 2 * p], commands[static_cast<std::size_t>(p)], r)) {
        std::fprintf(stderr, "%s: no window titled '%s' was mapped\n", argv[3 + 2 * p], argv[2 + 2 * p]);
        return 1;
      }
      if (run == 0) continue;  // warm-up
      times[static_cast<std::size_t>(p)].push_back(r.ms);
      peaks[static_cast<std::size_t>(p)].push_back(static_cast<double>(r.peak_kib));
      cpu[static_cast<std::size_t>(p)].push_back(r.cpu_ms);
      pss[static_cast<std::size_t>(p)].push_back(static_cast<double>(r.pss_kib));
      rss[static_cast<std::size_t>(p)].push_back(static_cast<double>(r.rss_kib));
    }
  }
  for (int p = 0; p < programs; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const auto& t = times[i];
    std::printf(
        "median_ms %.1f min_ms %.1f median_cpu_ms %.1f median_peak_kib %.0f median_pss_kib %.0f "
        "median_rss_kib %.0f program %s\n",
        Median(t), *std::min_element(t.begin(), t.end()), Median(cpu[i]), Median(peaks[i]), Median(pss[i]),
        Median(rss[i]), argv[3 + 2 * p]);
  }
  return 0;
}
