// SPDX-License-Identifier: MIT
// A minimal window manager for the end-to-end tests, which announces a frame of whatever
// extents it is given, absurd ones included, and draws none. It offers
// _NET_REQUEST_FRAME_EXTENTS and answers each request, and each window it maps, by setting
// _NET_FRAME_EXTENTS on the window to the four values (left, right, top, bottom), which it
// takes as 32-bit cardinals: 4294967286 is -10 read as a signed number. Windows are mapped
// where they ask to be, without a frame, and given the focus. Prints "ready" once it manages
// the screen, then runs until it is killed. With --no-answer it offers the request but never
// answers it, as a busy or faulty one does, and sets the extents only as it maps a window.
// With --late MS it answers the request, and maps each window, with a frame of nothing, and
// sets the real extents MS milliseconds after mapping, as mutter's frames client does
// through Xwayland on a busy machine; with --late-move X,Y as well, it moves each window's
// client area to X,Y as it sets them, as a user's drag that the window manager handles
// together with the new frame. A window is maximised and restored as EWMH clients ask
// (_NET_WM_STATE_MAXIMIZED_VERT and _HORZ, through a _NET_WM_STATE message): as openbox
// does, a maximised window's frame loses its borders but keeps its title bar, and the window
// fills the screen inside it. A configure request is granted as asked, even for a maximised
// window.
//
//   tarvik_frame_extents_wm [--no-answer | --late MS [--late-move X,Y]] LEFT RIGHT TOP BOTTOM
//                                                                      (the server is $DISPLAY)

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A window that the window manager maps, and what it knows of it.
struct Managed {
  xcb_window_t window;
  bool framed;     // its real extents are set
  bool maximised;  // and where it stood before
  int16_t x, y;
  uint16_t width, height;
};

}  // namespace

int main(int argc, char** argv) {
  bool answer = true;
  bool late = false;
  int late_ms = 0;
  bool late_move = false;
  int move_x = 0;
  int move_y = 0;
  int first = 1;
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    if (std::strcmp(argv[first], "--no-answer") == 0) {
      answer = false;
    } else if (std::strcmp(argv[first], "--late") == 0 && first + 1 < argc) {
      late = true;
      late_ms = std::atoi(argv[++first]);
    } else if (std::strcmp(argv[first], "--late-move") == 0 && first + 1 < argc &&
               std::sscanf(argv[first + 1], "%d,%d", &move_x, &move_y) == 2) {
      late_move = true;
      ++first;
    } else {
      break;
    }
  }
  if (argc != first + 4 || (late_move && !late)) {
    std::fprintf(stderr, "usage: %s [--no-answer | --late MS [--late-move X,Y]] LEFT RIGHT TOP BOTTOM\n",
                 argv[0]);
    return 2;
  }
  uint32_t extents[4];
  for (int i = 0; i < 4; ++i) extents[i] = static_cast<uint32_t>(std::strtoul(argv[first + i], nullptr, 10));

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t root = screen->root;

  // Only one client may redirect the root's children: that makes this the window manager.
  const uint32_t root_mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
      xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &root_mask)),
      &std::free);
  if (error) {
    std::fprintf(stderr, "%s: another window manager runs\n", argv[0]);
    return 2;
  }

  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t frame_extents = Atom(c, "_NET_FRAME_EXTENTS");
  const xcb_atom_t wm_state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t maximised_states[] = {Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                         Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};
  const xcb_atom_t supported[] = {request,  frame_extents,       Atom(c, "_NET_SUPPORTING_WM_CHECK"),
                                  wm_state, maximised_states[0], maximised_states[1]};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                      sizeof supported / sizeof supported[0], supported);
  const xcb_window_t check = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t wm_check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, wm_check, XCB_ATOM_WINDOW, 32, 1, &check);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, wm_check, XCB_ATOM_WINDOW, 32, 1, &check);
  xcb_flush(c);
  std::printf("ready\n");
  std::fflush(stdout);

  const uint32_t nothing[4] = {0, 0, 0, 0};
  const auto announce = [&](xcb_window_t window, const uint32_t* values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, frame_extents, XCB_ATOM_CARDINAL, 32, 4, values);
  };
  std::vector<Managed> managed;
  const auto find = [&managed](xcb_window_t window) -> Managed* {
    for (Managed& m : managed)
      if (m.window == window) return &m;
    return nullptr;
  };
  // The frame of a window as it stands: none until the real extents are set (--late), and
  // no borders while it is maximised.
  const auto frame_of = [&](const Managed& m, uint32_t* values) {
    const uint32_t* from = late && !m.framed ? nothing : extents;
    for (int i = 0; i < 4; ++i) values[i] = m.maximised && i != 2 ? 0 : from[i];
  };
  const auto reframe = [&](const Managed& m) {
    uint32_t values[4];
    frame_of(m, values);
    announce(m.window, values);
  };
  const uint32_t all =
      XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  // A maximised window fills the screen inside its frame's title bar.
  const auto fill = [&](const Managed& m) {
    uint32_t frame[4];
    frame_of(m, frame);
    const uint32_t place[4] = {0, frame[2], screen->width_in_pixels, screen->height_in_pixels - frame[2]};
    xcb_configure_window(c, m.window, all, place);
  };
  const auto maximise = [&](Managed& m, bool on) {
    if (on == m.maximised) return;
    if (on) {
      std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, m.window), nullptr), &std::free);
      if (!geometry) return;
      m.x = geometry->x;
      m.y = geometry->y;
      m.width = geometry->width;
      m.height = geometry->height;
      m.maximised = true;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, m.window, wm_state, XCB_ATOM_ATOM, 32, 2,
                          maximised_states);
      reframe(m);
      fill(m);
    } else {
      m.maximised = false;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, m.window, wm_state, XCB_ATOM_ATOM, 32, 0, nullptr);
      reframe(m);
      const uint32_t place[4] = {static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y), m.width, m.height};
      xcb_configure_window(c, m.window, all, place);
    }
  };
  // With --late: the windows mapped whose real extents are still to come, and when.
  using Clock = std::chrono::steady_clock;
  std::vector<std::pair<xcb_window_t, Clock::time_point>> due;
  for (;;) {
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (!event) {
      if (xcb_connection_has_error(c)) break;
      int timeout = -1;
      const auto now = Clock::now();
      for (auto it = due.begin(); it != due.end();) {
        if (it->second <= now) {
          if (Managed* m = find(it->first)) {
            m->framed = true;
            reframe(*m);
            if (m->maximised) fill(*m);
            if (late_move && !m->maximised) {
              const uint32_t to[2] = {static_cast<uint32_t>(move_x), static_cast<uint32_t>(move_y)};
              xcb_configure_window(c, m->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
            }
          }
          it = due.erase(it);
        } else {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second - now).count();
          timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
          ++it;
        }
      }
      xcb_flush(c);
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, timeout);
      continue;
    }
    switch (event->response_type & 0x7f) {
      case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == request && answer) announce(message->window, late ? nothing : extents);
        if (message->type == wm_state && message->format == 32) {
          // Remove (0), add (1) or toggle (2) one or two states; both maximised ones are taken
          // as one.
          Managed* m = find(message->window);
          const uint32_t* data = message->data.data32;
          const bool maximising = data[1] == maximised_states[0] || data[1] == maximised_states[1] ||
                                  data[2] == maximised_states[0] || data[2] == maximised_states[1];
          if (m && maximising) maximise(*m, data[0] == 2 ? !m->maximised : data[0] == 1);
        }
        break;
      }
      case XCB_MAP_REQUEST: {
        const auto* map = reinterpret_cast<xcb_map_request_event_t*>(event);
        if (!find(map->window)) managed.push_back({map->window, !late, false, 0, 0, 0, 0});
        announce(map->window, late ? nothing : extents);
        if (late) due.emplace_back(map->window, Clock::now() + std::chrono::milliseconds(late_ms));
        xcb_map_window(c, map->window);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, map->window, XCB_CURRENT_TIME);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        managed.erase(std::remove_if(managed.begin(), managed.end(),
                                     [&](const Managed& m) { return m.window == destroyed->window; }),
                      managed.end());
        break;
      }
      case XCB_CONFIGURE_REQUEST: {
        // Granted as asked, value for value in the order of the mask's bits.
        const auto* configure = reinterpret_cast<xcb_configure_request_event_t*>(event);
        uint32_t values[7];
        int n = 0;
        const uint16_t mask = configure->value_mask;
        if (mask & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<uint32_t>(configure->x);
        if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<uint32_t>(configure->y);
        if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = configure->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = configure->height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = configure->border_width;
        if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = configure->sibling;
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = configure->stack_mode;
        xcb_configure_window(c, configure->window, mask, values);
        break;
      }
      default:
        break;
    }
    std::free(event);
    xcb_flush(c);
  }
  return 0;
}
