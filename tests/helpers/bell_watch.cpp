// SPDX-License-Identifier: MIT
// Counts the bells that ring on an X server: prints "ready" once it listens, then "bell"
// for every bell, until it is killed. The end-to-end tests use it to see the beep of a
// refused key, which the program rings through the core protocol's Bell request; the
// server's keyboard extension reports every such bell to clients that ask for it.
//
//   tarvik_bell_watch            (the server is $DISPLAY)

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <cstdio>

int main() {
  int event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
  Display* display = XkbOpenDisplay(nullptr, &event_base, &error_base, &major, &minor, &reason);
  if (display == nullptr) {
    fprintf(stderr, "tarvik_bell_watch: cannot open the display with its keyboard extension (%d)\n", reason);
    return 2;
  }
  if (!XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
    fprintf(stderr, "tarvik_bell_watch: cannot listen for bells\n");
    return 2;
  }
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == event_base && reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) {
      printf("bell\n");
      fflush(stdout);
    }
  }
}
