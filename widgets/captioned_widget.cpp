// SPDX-License-Identifier: MIT
#include "widgets/captioned_widget.h"

#include "widgets/accessible_events.h"

namespace widgets {

// Stores a changed caption before calling the CaptionChanged hook, so that an override already
// reads the new text through Caption().
void CaptionedWidget::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  CaptionChanged();
  update();
  NotifyAccessibleNameChanged(this);
}

}  // namespace widgets
