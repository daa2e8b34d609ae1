// SPDX-License-Identifier: MIT
// The system's default sound, with a seam through which tests observe it.
#pragma once

#include <functional>

namespace widgets {

// Sounds the default beep, or runs the handler installed in its place. On X11 that is the
// X server's bell. Qt's Wayland platform has no bell, so natively on Wayland the beep is
// the sound theme's "bell" event, played through libcanberra on a thread of its own; where
// libcanberra or a sound server is missing, the beep is silent. Never blocks.
void Beep();

// Replaces what Beep() does; an empty function restores the bell. Returns the previous
// handler (empty when the bell was in force).
std::function<void()> SetBeepHandler(std::function<void()> handler);

}  // namespace widgets
