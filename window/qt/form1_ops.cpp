// SPDX-License-Identifier: MIT
#include "window/qt/form1_ops.h"

#include <QWidget>

#include "shell/application.h"
#include "text/qtext.h"
#include "widgets/beep.h"
#include "widgets/edit.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

// While an inserted text is weighed, the key filter sees the box as it would stand.
std::string Form1Ops::Text(EditId box) const {
  return text::Cp1252FromQString(controls_.EditOf(box).Contents());
}

void Form1Ops::SetText(EditId box, const std::string& text) {
  controls_.EditOf(box).ReplaceText(text::QStringFromCp1252(text));
}

void Form1Ops::SetCaption(LabelId label, const std::string& caption) {
  controls_.LabelOf(label).SetCaption(text::QStringFromCp1252(caption));
}

void Form1Ops::SetDown(SpeedButtonId button) { controls_.SpeedButtonOf(button).SetDown(true); }

void Form1Ops::Beep() { widgets::Beep(); }

void Form1Ops::Close() { window_.close(); }

bool Form1Ops::ShowHelpTopic(int context) { return app_.ShowHelpTopic(context); }
