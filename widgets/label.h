// A static text as the class library draws it: one line, plain text, in the window colour,
// sized to its caption. Screen readers see static text named by the caption as drawn
// (widgets/accessible.h).
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "text/caption.h"

namespace platform {

// How captions of labels and group boxes are drawn: one line, tabs expanded, and the
// accelerator rule: a single "&" is not drawn and underlines the character after it,
// "&&" draws one "&".
inline constexpr int kCaptionTextFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic;

// The size of a caption drawn with kCaptionTextFlags in `font`. An empty caption, or one
// made of a single "&", measures as a blank, so that its label keeps the line's height.
QSize CaptionSize(const QFont& font, const QString& caption);

class Label : public QWidget {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);

  // Replaces the caption; the label takes the caption's size, its left and top unchanged,
  // and a screen reader hears of the new name.
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AdjustBounds();

  QString caption_;
};

}  // namespace platform
