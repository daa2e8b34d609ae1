// SPDX-License-Identifier: MIT
// A control that draws a caption of its own (static text, group box, speed button): the
// caption, its replacement, and what every such control does when it changes: it is
// drawn again and a screen reader hears of the new name.
#pragma once

#include <QString>
#include <QWidget>

namespace widgets {

class CaptionedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CaptionedWidget(QWidget* parent = nullptr) : QWidget(parent) {}

  // Replaces the caption; the same caption again changes nothing.
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }

 protected:
  // What the control itself does for a new caption before it is drawn again (a label takes
  // its size, for one).
  virtual void CaptionChanged() {}

 private:
  QString caption_;
};

}  // namespace widgets
