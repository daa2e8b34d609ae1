// SPDX-License-Identifier: MIT
// Prints where the main window's controls sit, for the end-to-end tests that click them:
// one line a control, "NAME|LEFT TOP WIDTH HEIGHT" in the client area's pixels at the scale
// of 1. NAME is what a screen reader calls the control: its accessible name where it has
// one, else its caption. Group boxes, which nobody clicks, are left out; the labels come
// last, so that the control that a label titles, and that shares its name, comes first.
#include <cstdio>
#include <cstring>

#include "window/form1_layout.h"

namespace {

void PrintPlaces(bool labels) {
  using form1::ControlDef;
  for (const ControlDef& def : form1::kControls) {
    if (def.kind == form1::Kind::GroupBox || (def.kind == form1::Kind::Label) != labels) continue;
    int left = def.left;
    int top = def.top;
    if (def.parent != nullptr) {
      for (const ControlDef& parent : form1::kControls) {
        if (std::strcmp(parent.name, def.parent) != 0) continue;
        left += parent.left;
        top += parent.top;
      }
    }
    std::printf("%s|%d %d %d %d\n", def.accessible_name != nullptr ? def.accessible_name : def.text, left,
                top, def.width, def.height);
  }
}

}  // namespace

int main() {
  PrintPlaces(false);
  PrintPlaces(true);
  return 0;
}
