// SPDX-License-Identifier: MIT
// A static text as the class library draws it: one line, plain text, in the window colour,
// sized to its caption. Screen readers see static text named by the caption as drawn
// (widgets/accessible.h).
#pragma once

#include <QSize>
#include <QString>

#include "text/caption.h"
#include "widgets/captioned_widget.h"

namespace widgets {

// How captions of labels and group boxes are drawn: one line, tabs expanded, and the
// accelerator rule: a single "&" is not drawn and underlines the character after it,
// "&&" draws one "&".
inline constexpr int kCaptionTextFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic;

// The size of a caption drawn with kCaptionTextFlags in `font`. An empty caption, or one
// made of a single "&", measures as a blank, so that its label keeps the line's height.
QSize CaptionSize(const QFont& font, const QString& caption);

class Label : public CaptionedWidget {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);

  // A new caption gives the label the caption's size, its left and top unchanged.

 protected:
  void CaptionChanged() override { AdjustBounds(); }
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AdjustBounds();
};

}  // namespace widgets
