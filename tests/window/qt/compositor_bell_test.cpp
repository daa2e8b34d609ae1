// SPDX-License-Identifier: MIT
// The compositor's bell (xdg-system-bell-v1) against a compositor of the test's own: a
// libwayland server on one end of a socket pair, run on a thread of its own, which offers
// the bell or not, counts the rings it gets and can withdraw the bell.
#include "widgets/beep_wayland.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <wayland-client.h>
#include <wayland-server.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class FakeCompositor {
 public:
  explicit FakeCompositor(bool offers_bell) : display_(wl_display_create()) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
    wl_client_create(display_, fds[0]);
    client_end_ = fds[1];
    if (offers_bell) bell_ = wl_global_create(display_, &widgets::SystemBellInterface(), 1, this, &Bind);
    loop_ = std::thread([this] { Run(); });
  }
  ~FakeCompositor() {
    stop_ = true;
    loop_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
  }
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  // The client's end of the connection, which the client's display takes over.
  int client_end() const { return client_end_; }
  int rings() const { return rings_; }
  // Removes the bell's global, on the compositor's thread; returns once it is gone.
  void WithdrawBell() {
    withdraw_ = true;
    while (withdraw_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  struct BellRequests {
    void (*destroy)(wl_client*, wl_resource*);
    void (*ring)(wl_client*, wl_resource*, wl_resource* surface);
  };

  static void Bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    static const BellRequests requests = {
        [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        [](wl_client*, wl_resource* resource, wl_resource*) {
          ++static_cast<FakeCompositor*>(wl_resource_get_user_data(resource))->rings_;
        }};
    wl_resource* const resource =
        wl_resource_create(client, &widgets::SystemBellInterface(), static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &requests, data, nullptr);
  }

  void Run() {
    wl_event_loop* const loop = wl_display_get_event_loop(display_);
    while (!stop_) {
      if (withdraw_) {
        // As compositors do: the global is announced gone first and destroyed later (here
        // with the display), so that a bind already under way is not an error.
        wl_global_remove(bell_);
        withdraw_ = false;
      }
      wl_event_loop_dispatch(loop, 10);
      wl_display_flush_clients(display_);
    }
  }

  wl_display* const display_;
  wl_global* bell_ = nullptr;
  int client_end_ = -1;
  std::atomic<int> rings_{0};
  std::atomic<bool> withdraw_{false};
  std::atomic<bool> stop_{false};
  std::thread loop_;
};

bool WaitForRings(const FakeCompositor& compositor, int want) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (compositor.rings() < want && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return compositor.rings() == want;
}

TEST(CompositorBell, RingsTheCompositorsBellOncePerRing) {
  FakeCompositor compositor(true);
  wl_display* const display = wl_display_connect_to_fd(compositor.client_end());
  ASSERT_NE(display, nullptr);
  {
    widgets::CompositorBell bell(display);
    ASSERT_TRUE(bell.Offered());
    EXPECT_TRUE(bell.Ring());
    EXPECT_TRUE(WaitForRings(compositor, 1)) << compositor.rings() << " rings";
    EXPECT_TRUE(bell.Ring());
    EXPECT_TRUE(bell.Ring());
    EXPECT_TRUE(WaitForRings(compositor, 3)) << compositor.rings() << " rings";
    // The connection is still sound: the compositor took every request.
    EXPECT_GE(wl_display_roundtrip(display), 0);
  }
  wl_display_disconnect(display);
}

TEST(CompositorBell, SilentWhereTheCompositorHasNone) {
  FakeCompositor compositor(false);
  wl_display* const display = wl_display_connect_to_fd(compositor.client_end());
  ASSERT_NE(display, nullptr);
  {
    widgets::CompositorBell bell(display);
    EXPECT_FALSE(bell.Offered());
    EXPECT_FALSE(bell.Ring());
    EXPECT_GE(wl_display_roundtrip(display), 0);
  }
  wl_display_disconnect(display);
  EXPECT_EQ(compositor.rings(), 0);
}

// A compositor may withdraw the bell (a plugin unloaded); the news comes in while the
// display's owner reads its events, and the bell then falls silent instead of ringing an
// object that the compositor no longer serves.
TEST(CompositorBell, FallsSilentWhenTheCompositorWithdrawsIt) {
  FakeCompositor compositor(true);
  wl_display* const display = wl_display_connect_to_fd(compositor.client_end());
  ASSERT_NE(display, nullptr);
  {
    widgets::CompositorBell bell(display);
    ASSERT_TRUE(bell.Offered());
    compositor.WithdrawBell();
    ASSERT_GE(wl_display_roundtrip(display), 0);  // what the display's owner does
    EXPECT_FALSE(bell.Ring());
    EXPECT_FALSE(bell.Offered());
    EXPECT_GE(wl_display_roundtrip(display), 0);
  }
  wl_display_disconnect(display);
  EXPECT_EQ(compositor.rings(), 0);
}

}  // namespace
