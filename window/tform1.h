// SPDX-License-Identifier: MIT
// TForm1: the program's one window, as its handlers see it.
//
// Every handler takes the sender (which it never looks at) and reaches the window only
// through WindowOps, so one handler may serve two events and every handler runs in a unit
// test without a window. Handlers keep nothing between calls: what outlives a handler is
// the window fields, DecSymbol and the data file on disk. A handler that needs the symbol
// reads DecSymbol once and hands it to the number rules of numbers/, which never read it.
// Failures are exceptions, handed to the application object by the guard around every
// dispatch.
#pragma once

#include <string>

#include "base/tobject.h"
#include "window/window_ops.h"

class TForm1 : public TObject {
 public:
  explicit TForm1(WindowOps& window) : window_(window) {}

  void CloseButtonClick(TObject* Sender);
  void ReadDecSymbolClick(TObject* Sender);
  void pointClick(TObject* Sender);
  void commaClick(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, char& Key);
  void ConvertClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void UserClick(TObject* Sender);

  // Edit1's key filter over a text that arrives in one piece (a paste, a drop, a screen
  // reader's write) in place of `replaced`, the box holding head + replaced + tail: it goes
  // in only if typing it there character by character would, and a refused text beeps
  // once, as its refused key would.
  bool Edit1Admits(const std::string& head, const std::string& replaced, const std::string& tail,
                   const std::string& inserted);

 private:
  WindowOps& window_;
};

// The event table: which handler each control event runs.
using ClickHandler = void (TForm1::*)(TObject*);
using KeyPressHandler = void (TForm1::*)(TObject*, char&);

struct ClickBinding {
  const char* control;  // the control's name
  ClickHandler handler;
};

// OnClick of each control that has a handler.
inline constexpr ClickBinding kClickTable[] = {
    {"ReadDecSymbol", &TForm1::ReadDecSymbolClick},
    {"point", &TForm1::pointClick},
    {"comma", &TForm1::commaClick},
    {"User", &TForm1::UserClick},
    {"Convert", &TForm1::ConvertClick},
    {"Button1", &TForm1::Button1Click},
    {"Button2", &TForm1::Button2Click},
    {"Button3", &TForm1::Button3Click},
    {"Button4", &TForm1::Button4Click},
    {"Button5", &TForm1::Button5Click},
    {"CloseButton", &TForm1::CloseButtonClick},
};
// OnActivate of the window.
inline constexpr ClickHandler kFormActivate = &TForm1::ReadDecSymbolClick;
// OnKeyPress of the number entry.
inline constexpr const char* kKeyPressControl = "Edit1";
inline constexpr KeyPressHandler kEdit1KeyPress = &TForm1::Edit1KeyPress;
