// SPDX-License-Identifier: MIT
// What the handlers of the main window may do to it: the operations of the window and of
// the platform that they rely on. The real window implements them over Qt; a test
// double implements them over plain fields, so that every handler runs without a window.
#pragma once

#include <cstddef>
#include <string>

enum class EditId { Edit1, Edit2, Edit3, Edit4, Edit5 };
enum class LabelId { Label1, Label2, Label3, Label4, Label5 };
enum class SpeedButtonId { comma, point, User };
// How many ids each kind has: one past the last.
inline constexpr std::size_t kEditCount = static_cast<std::size_t>(EditId::Edit5) + 1;
inline constexpr std::size_t kLabelCount = static_cast<std::size_t>(LabelId::Label5) + 1;
inline constexpr std::size_t kSpeedButtonCount = static_cast<std::size_t>(SpeedButtonId::User) + 1;

class WindowOps {
 public:
  virtual ~WindowOps() = default;

  // The box's current contents as Windows-1252 text, exactly as the user sees them.
  virtual std::string Text(EditId box) const = 0;
  // Replaces the contents; writing the text the box already holds changes nothing.
  virtual void SetText(EditId box, const std::string& text) = 0;
  virtual void SetCaption(LabelId label, const std::string& caption) = 0;
  // Presses a speed button: the others of its group are released, no click is raised.
  virtual void SetDown(SpeedButtonId button) = 0;
  // The system's default sound.
  virtual void Beep() = 0;
  // Closes the window; closing the main window ends the program.
  virtual void Close() = 0;
  // Shows a topic of the application's help file by its context number.
  virtual bool ShowHelpTopic(int context) = 0;
};
