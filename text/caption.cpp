// SPDX-License-Identifier: MIT
#include "text/caption.h"

namespace text {

// Copies the caption in one pass, skipping each "&" that introduces another character.
QString DrawnCaption(const QString& caption) {
  QString drawn;
  drawn.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // Stepping on makes "&&" append its second "&"; a trailing one ends the loop.
      if (++i == caption.size()) break;
    }
    drawn.append(caption[i]);
  }
  return drawn;
}

}  // namespace text
