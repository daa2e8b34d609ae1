// SPDX-License-Identifier: MIT
#include "widgets/beep.h"

#include <canberra.h>
#include <pthread.h>
#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/runtime_library.h"

#ifdef TARVIK_COMPOSITOR_BELL
#include "widgets/beep_wayland.h"
#include "widgets/wayland_client.h"
#endif

namespace widgets {

namespace {

std::function<void()>& BeepHandler() {
  static std::function<void()> handler;
  return handler;
}

// The calls of libcanberra that the bell uses, typed after its header, found at run time:
// the program runs without the library, silently, and start-up does not pay for loading it
// and its sound server's client library. The property lists end with a null pointer.
struct Canberra {
  decltype(&ca_context_create) context_create;
  decltype(&ca_context_change_props) context_change_props;
  decltype(&ca_context_play) context_play;
};

std::optional<Canberra> LoadCanberra() {
  static base::RuntimeLibrary library("libcanberra.so.0");
  Canberra calls{};
  library.Bind(calls.context_create, "ca_context_create");
  library.Bind(calls.context_change_props, "ca_context_change_props");
  library.Bind(calls.context_play, "ca_context_play");
  if (!library.Complete()) return std::nullopt;
  return calls;
}

// The sound theme's "bell" event (the freedesktop sound naming), played through
// libcanberra. The first ring starts a thread that loads the library and then plays each
// ring in turn: libcanberra's PulseAudio backend waits for the sound server while it
// connects and plays, and a slow or stopped server must never hold the window's thread.
// The bell lives as long as the process and is never destroyed, since its thread may
// still be waiting for a hung sound server when the program ends, which must not wait for
// it in turn.
class SoundThemeBell {
 public:
  static SoundThemeBell& Get() {
    static auto* const bell = new SoundThemeBell();
    return *bell;
  }

  void Ring() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ == State::kSilent) return;
    if (state_ == State::kIdle) {
      // The names by which the sound server lists the program's sounds, taken here on the
      // window's thread, where Qt may be asked.
      std::string name = QGuiApplication::applicationDisplayName().toStdString();
      std::string id = QGuiApplication::desktopFileName().toStdString();
      try {
        std::thread(&SoundThemeBell::Run, this, std::move(name), std::move(id)).detach();
      } catch (const std::system_error&) {
        // No thread to play on: the beep is silent, as where no library is found.
        state_ = State::kSilent;
        return;
      }
      state_ = State::kRunning;
    }
    // A key held down repeats its refusal many times a second; behind a slow server the
    // rings then collapse into a few rather than play on long after the key is let go.
    pending_ = std::min(pending_ + 1, kMostPending);
    lock.unlock();
    rung_.notify_one();
  }

 private:
  enum class State { kIdle, kRunning, kSilent };
  static constexpr int kMostPending = 3;

  SoundThemeBell() = default;

  void Run(const std::string& name, const std::string& id) {
    // Signals (the settings watch's SIGHUP among them) stay with the window's thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    const std::optional<Canberra> canberra = LoadCanberra();
    if (!canberra || canberra->context_create(&context_) != 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      state_ = State::kSilent;
      pending_ = 0;
      return;
    }
    const char* const end = nullptr;
    if (!name.empty()) canberra->context_change_props(context_, "application.name", name.c_str(), end);
    if (!id.empty()) canberra->context_change_props(context_, "application.id", id.c_str(), end);
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        rung_.wait(lock, [this] { return pending_ > 0; });
        --pending_;
      }
      // The sound server keeps the sample once played, so that later beeps start at once.
      // A failure (no sound server, no theme with a bell) leaves this beep silent; the next
      // one tries again, so that a sound server started later is heard.
      canberra->context_play(context_, 0, "event.id", "bell", "event.description", "Input refused",
                             "canberra.cache-control", "permanent", end);
    }
  }

  std::mutex mutex_;
  std::condition_variable rung_;
  State state_ = State::kIdle;
  int pending_ = 0;
  ca_context* context_ = nullptr;  // libcanberra's context, used on the bell's thread only
};

// Qt 6.5 and later give the Wayland connection (where Qt is built with Wayland support); the
// compositors of that time offer their own bell, those of Qt 6.4's time do not.
#if defined(TARVIK_COMPOSITOR_BELL) && defined(QT_FEATURE_wayland) && QT_FEATURE_wayland == 1
#define TARVIK_RING_COMPOSITOR 1
// Rings the compositor's bell where it offers one; false otherwise. The compositor is asked
// once, at the first beep. The bell is never destroyed: Qt closes the connection as the
// application ends, after which nothing may touch it.
bool RingCompositorBell() {
  static CompositorBell* const bell = []() -> CompositorBell* {
    wl_display* const display = QtWaylandDisplay();
    return display != nullptr ? new CompositorBell(display) : nullptr;
  }();
  return bell != nullptr && bell->Ring();
}
#endif

bool NativeWayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

}  // namespace

void Beep() {
  if (BeepHandler()) {
    BeepHandler()();
  } else if (NativeWayland()) {
#ifdef TARVIK_RING_COMPOSITOR
    if (RingCompositorBell()) return;
#endif
    SoundThemeBell::Get().Ring();
  } else {
    QApplication::beep();
  }
}

std::function<void()> SetBeepHandler(std::function<void()> handler) {
  return std::exchange(BeepHandler(), std::move(handler));
}

}  // namespace widgets
