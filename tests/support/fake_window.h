// SPDX-License-Identifier: MIT
// The handlers' fixture: a window without Qt (the window fields as plain values, the
// speed-button group rules of the class library, and a record of beeps, closes and help
// requests), and the main window's handlers over it under a decimal symbol of the test's
// choosing: FakeForm as an object, HandlerTest as the fixture. The generic helpers are
// support.h.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/dec_symbol_guard.h"
#include "window/form_fields.h"
#include "window/tform1.h"

class FakeWindow : public WindowOps {
 public:
  FakeWindow() {
    for (EditId e : {EditId::Edit1, EditId::Edit2, EditId::Edit3, EditId::Edit4, EditId::Edit5})
      texts[e] = form_fields::InitialText(e);
    captions[LabelId::Label3] = form_fields::kLabel3;
    captions[LabelId::Label4] = form_fields::kLabel4;
    down = form_fields::kDownButton;
  }

  std::string Text(EditId box) const override { return texts.at(box); }
  void SetText(EditId box, const std::string& text) override { texts[box] = text; }
  void SetCaption(LabelId label, const std::string& caption) override { captions[label] = caption; }
  // Pressing from the program releases the others and raises no click.
  void SetDown(SpeedButtonId button) override { down = button; }
  void Beep() override { ++beeps; }
  WindowHandle Handle() const override { return 0; }
  void Close() override { ++closes; }
  bool ShowHelpTopic(int context) override {
    help_requests.push_back(context);
    return true;
  }

  // A user's click on a speed button: the platform presses it first, then runs its handler,
  // also when it was pressed already.
  void Click(TForm1& form, SpeedButtonId button) {
    down = button;
    switch (button) {
      case SpeedButtonId::comma:
        form.commaClick(nullptr);
        break;
      case SpeedButtonId::point:
        form.pointClick(nullptr);
        break;
      case SpeedButtonId::User:
        form.UserClick(nullptr);
        break;
    }
  }

  // One typed character through the key filter into Edit1 (appended at the end; backspace
  // removes the last character).
  void Type(TForm1& form, char key) {
    form.Edit1KeyPress(nullptr, key);
    if (key == '\0') return;
    std::string& t = texts[EditId::Edit1];
    if (key == '\b') {
      if (!t.empty()) t.pop_back();
    } else {
      t.push_back(key);
    }
  }

  std::map<EditId, std::string> texts;
  std::map<LabelId, std::string> captions;
  SpeedButtonId down;
  int beeps = 0;
  int closes = 0;
  std::vector<int> help_requests;
};

// The main window's handlers over the fake window. The decimal symbol is the given one (the
// current one when none is given) and is put back as it was when the object goes.
class FakeForm {
 public:
  explicit FakeForm(char symbol = DecSymbol) : symbol_(symbol) {}
  // Another decimal symbol from here on; the one from before the object is put back all the same.
  static void SetSymbol(char symbol) { DecSymbol = symbol; }

 private:
  DecSymbolGuard symbol_;

 public:
  FakeWindow window;
  TForm1 form{window};
};

// The handlers' fixture: every test over a fresh fake window and form.
class HandlerTest : public ::testing::Test, public FakeForm {};
