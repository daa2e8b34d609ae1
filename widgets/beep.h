// The system's default sound, with a seam through which tests observe it.
#pragma once

#include <functional>

namespace widgets {

// Sounds the default beep (the X11 bell), or runs the handler installed in its place.
void Beep();

// Replaces what Beep() does; an empty function restores the bell. Returns the previous
// handler (empty when the bell was in force).
std::function<void()> SetBeepHandler(std::function<void()> handler);

}  // namespace widgets
