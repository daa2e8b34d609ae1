// SPDX-License-Identifier: MIT
// The main window's controls: what each one is, where it sits, what it shows first, and the
// order in which Tab moves the focus among them. Plain data without the toolkit: the window
// builds itself from it, and the tests find the controls by it.
#pragma once

#include "window/form_fields.h"
#include "window/window_ops.h"

namespace form1 {

enum class Kind { GroupBox, Button, Label, Edit, SpeedButton };

// The id by which the window operations reach a control, within its kind; kNoId for a
// control that no operation reaches.
constexpr int kNoId = -1;
constexpr int Id(EditId id) { return static_cast<int>(id); }
constexpr int Id(LabelId id) { return static_cast<int>(id); }
constexpr int Id(SpeedButtonId id) { return static_cast<int>(id); }

// The window's controls, one row each, in the order in which the window creates them.
// Positions are relative to the parent: a group box, or (parent nullptr) the window's
// client area. The texts of the window fields (edit boxes, Label3, Label4) come from
// form_fields. Only a few controls have a tooltip (hint). A control has an accessible name
// where its caption does not tell it apart for a screen reader: the two picture buttons by
// their control names, the edit boxes by the caption that titles them (the label above
// Edit5, the group boxes of the others), the read-back pair by their place in the data
// line, the sum by what it holds; the others are named by their captions.
struct ControlDef {
  const char* name;
  Kind kind;
  const char* parent;
  int left, top, width, height;
  const char* text;
  const char* hint = nullptr;
  const char* accessible_name = nullptr;
  int id = kNoId;
};

constexpr ControlDef kControls[] = {
    {"GroupBox1", Kind::GroupBox, nullptr, 3, 8, 280, 65, " -1- Your Windows Setting "},
    {"Label1", Kind::Label, "GroupBox1", 71, 18, 148, 15, "The decimal Symbol is the ", nullptr, nullptr,
     Id(LabelId::Label1)},
    {"Label2", Kind::Label, "GroupBox1", 71, 38, 109, 15, "Your computer can  ", nullptr, nullptr,
     Id(LabelId::Label2)},
    {"Label3", Kind::Label, "GroupBox1", 219, 9, 25, 22, form_fields::kLabel3, nullptr, nullptr,
     Id(LabelId::Label3)},
    {"Label4", Kind::Label, "GroupBox1", 178, 38, 50, 15, form_fields::kLabel4, nullptr, nullptr,
     Id(LabelId::Label4)},
    {"ReadDecSymbol", Kind::Button, "GroupBox1", 8, 34, 55, 20, "Read"},
    {"CloseButton", Kind::Button, nullptr, 5, 351, 78, 25, "Exit"},
    {"GroupBox2", Kind::GroupBox, nullptr, 3, 73, 280, 64, "-2- Select your own setting "},
    {"comma", Kind::SpeedButton, "GroupBox2", 16, 21, 30, 30, "", nullptr, "comma", Id(SpeedButtonId::comma)},
    {"point", Kind::SpeedButton, "GroupBox2", 63, 21, 30, 30, "", nullptr, "point", Id(SpeedButtonId::point)},
    {"User", Kind::SpeedButton, "GroupBox2", 113, 21, 60, 30, "User", nullptr, nullptr,
     Id(SpeedButtonId::User)},
    {"Label5", Kind::Label, "GroupBox2", 189, 10, 61, 15, "User Value", nullptr, nullptr,
     Id(LabelId::Label5)},
    {"Edit5", Kind::Edit, "GroupBox2", 189, 26, 64, 23, form_fields::kEdit5, nullptr, "User Value",
     Id(EditId::Edit5)},
    {"GroupBox3", Kind::GroupBox, nullptr, 3, 138, 134, 49, "-3- Enter a Number "},
    {"Edit1", Kind::Edit, "GroupBox3", 8, 16, 108, 25, form_fields::kEdit1, nullptr, "Enter a Number",
     Id(EditId::Edit1)},
    {"Convert", Kind::Button, nullptr, 152, 153, 121, 25, "Convert to . String",
     "Convert to String with ONLY a Point"},
    {"GroupBox4", Kind::GroupBox, nullptr, 3, 187, 280, 48, " Save Data "},
    {"Button1", Kind::Button, "GroupBox4", 88, 16, 75, 25, "Save", "Save in a comma separated File"},
    {"Button2", Kind::Button, "GroupBox4", 196, 16, 75, 25, "Open File", "Open File with Notepad"},
    {"GroupBox5", Kind::GroupBox, nullptr, 3, 237, 280, 54, " Read Dat from File "},
    {"Button3", Kind::Button, "GroupBox5", 192, 21, 83, 25, "Read Back"},
    {"Edit2", Kind::Edit, "GroupBox5", 8, 20, 80, 23, form_fields::kEdit2, nullptr,
     "First number read from file", Id(EditId::Edit2)},
    {"Edit3", Kind::Edit, "GroupBox5", 102, 20, 80, 23, form_fields::kEdit3, nullptr,
     "Second number read from file", Id(EditId::Edit3)},
    {"GroupBox6", Kind::GroupBox, nullptr, 3, 296, 280, 49, " Use the Numbers "},
    {"Edit4", Kind::Edit, "GroupBox6", 144, 20, 101, 23, form_fields::kEdit4, nullptr, "Sum",
     Id(EditId::Edit4)},
    {"Button4", Kind::Button, "GroupBox6", 16, 21, 68, 22, "ADD", "Convert to numbers and add"},
    {"Button5", Kind::Button, nullptr, 203, 352, 78, 25, "Info"},
};

// The order in which Tab moves the focus; the first one has it when the window opens.
constexpr const char* kTabOrder[] = {"ReadDecSymbol", "CloseButton", "Edit5",   "Edit1", "Convert",
                                     "Button1",       "Button2",     "Button3", "Edit2", "Edit3",
                                     "Edit4",         "Button4",     "Button5"};

// Every id of a kind names exactly one control of that kind, and no control of another
// kind has one: an id missing, twice or on the wrong kind stops the build.
constexpr bool EachIdOnce(Kind kind, int count) {
  for (int id = 0; id < count; ++id) {
    int rows = 0;
    for (const ControlDef& def : kControls) rows += def.kind == kind && def.id == id ? 1 : 0;
    if (rows != 1) return false;
  }
  for (const ControlDef& def : kControls) {
    const bool typed = def.kind == Kind::Edit || def.kind == Kind::Label || def.kind == Kind::SpeedButton;
    if (def.id != kNoId && (!typed || def.id < 0)) return false;
  }
  return true;
}
static_assert(EachIdOnce(Kind::Edit, kEditCount) && EachIdOnce(Kind::Label, kLabelCount) &&
              EachIdOnce(Kind::SpeedButton, kSpeedButtonCount));

}  // namespace form1
