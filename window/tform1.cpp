// SPDX-License-Identifier: MIT
#include "window/tform1.h"

#include <cmath>

#include "base/edit_limit.h"
#include "base/exceptions.h"
#include "datafile/datafile.h"
#include "numbers/numbers.h"
#include "numbers/point_form.h"
#include "settings/dec_symbol.h"

namespace {

constexpr int kInfoHelpContext = 100;

// The point-form text made usable under the symbol: its first point exchanged.
std::string WithDecSymbol(std::string text, char symbol) {
  const auto p = text.find('.');
  if (p != std::string::npos) text[p] = symbol;
  return text;
}

}  // namespace

void TForm1::CloseButtonClick(TObject*) { window_.Close(); }

void TForm1::ReadDecSymbolClick(TObject*) {
  const char symbol = DecSymbol;
  window_.SetCaption(LabelId::Label3, std::string(1, symbol));
  if (symbol == '.') {
    window_.SetCaption(LabelId::Label4, "run GORVA.");
    window_.SetDown(SpeedButtonId::point);
    return;
  }
  window_.SetCaption(LabelId::Label4, "NOT run GORVA.");
  if (symbol == ',') {
    window_.SetDown(SpeedButtonId::comma);
  } else {
    window_.SetDown(SpeedButtonId::User);
    window_.SetText(EditId::Edit5, std::string(1, symbol));
  }
}

void TForm1::pointClick(TObject*) { DecSymbol = '.'; }

void TForm1::commaClick(TObject*) { DecSymbol = ','; }

void TForm1::UserClick(TObject*) {
  // The box visibly grows by three blanks with every click, so it is never empty after one
  // and an empty value selects the blank.
  window_.SetText(EditId::Edit5, window_.Text(EditId::Edit5) + "   ");
  DecSymbol = window_.Text(EditId::Edit5)[0];
}

void TForm1::Edit1KeyPress(TObject*, char& Key) {
  if (!KeyAdmitted(Key, window_.Text(EditId::Edit1), DecSymbol)) Key = '\0';
  if (Key == '\0') window_.Beep();
}

bool TForm1::Edit1Admits(const std::string& head, const std::string& replaced, const std::string& tail,
                         const std::string& inserted) {
  // Weighed in one pass: a whole box offered key by key would cost its square.
  if (InsertionAdmitted(head, replaced, tail, inserted, DecSymbol)) return true;
  window_.Beep();
  return false;
}

void TForm1::ConvertClick(TObject*) {
  window_.SetText(EditId::Edit1, ToPointForm(window_.Text(EditId::Edit1), DecSymbol));
}

void TForm1::Button1Click(TObject*) { datafile::Save(window_.Text(EditId::Edit1)); }

void TForm1::Button2Click(TObject*) { datafile::OpenWithShell(); }

void TForm1::Button3Click(TObject*) {
  // A field longer than a box can hold is reported, and neither box changes.
  if (const auto fields = datafile::ReadBack(base::kEditMaxLength)) {
    window_.SetText(EditId::Edit2, fields->first);
    window_.SetText(EditId::Edit3, fields->second);
  }
}

void TForm1::Button4Click(TObject*) {
  const char symbol = DecSymbol;
  // Edit2 is converted first, so its error is the one reported when both boxes are wrong.
  const long double first = ParseNumber(WithDecSymbol(window_.Text(EditId::Edit2), symbol), symbol);
  const long double second = ParseNumber(WithDecSymbol(window_.Text(EditId::Edit3), symbol), symbol);
  const double sum = static_cast<double>(first + second);
  if (!std::isfinite(sum)) throw base::EOverflow("Floating point overflow");
  window_.SetText(EditId::Edit4, FormatNumber(sum, symbol));
}

void TForm1::Button5Click(TObject*) { window_.ShowHelpTopic(kInfoHelpContext); }
