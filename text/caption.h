// SPDX-License-Identifier: MIT
// The caption rule of the "&" accelerator, for every caption the program shows (labels,
// group boxes, buttons, the error box's button): a single "&" is not drawn and underlines
// the character after it; "&&" draws one "&".
#pragma once

#include <QString>

namespace text {

// The text that a caption shows: each single "&" dropped (a last one too), "&&" one "&".
// What screen readers get as the caption, and what a copied message box lists as a button.
QString DrawnCaption(const QString& caption);

}  // namespace text
