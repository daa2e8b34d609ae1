// SPDX-License-Identifier: MIT
// The window fields: the texts, captions and pressed states that the handlers read and
// write, with the values they hold when the window is created.
#pragma once

#include "window/window_ops.h"

namespace form_fields {

inline constexpr const char* kEdit1 = "";
inline constexpr const char* kEdit2 = "0.0";
inline constexpr const char* kEdit3 = "0.0";
inline constexpr const char* kEdit4 = "SUM";
inline constexpr const char* kEdit5 = "";
inline constexpr const char* kLabel3 = "     ";
inline constexpr const char* kLabel4 = "run GORVA";
// The pressed button of the exclusive group when the window is created.
inline constexpr SpeedButtonId kDownButton = SpeedButtonId::comma;

inline const char* InitialText(EditId box) {
  switch (box) {
    case EditId::Edit1:
      return kEdit1;
    case EditId::Edit2:
      return kEdit2;
    case EditId::Edit3:
      return kEdit3;
    case EditId::Edit4:
      return kEdit4;
    case EditId::Edit5:
      return kEdit5;
  }
  return "";
}

}  // namespace form_fields
