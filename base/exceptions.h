// SPDX-License-Identifier: MIT
// Failures of the program: C++ exceptions that carry the message text shown to the user.
//
// The class names follow the class library that the program was designed for; the
// application object shows the message of every exception that escapes a handler, and the
// start-up error box also names the class.
#pragma once

#include <stdexcept>
#include <string>

namespace base {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message);
  const std::string& Message() const { return message_; }
  virtual const char* ClassName() const { return "Exception"; }
  // Code address at which the exception was raised (for the start-up error box).
  const void* Address() const { return address_; }

 private:
  // Kept whole beside what(): a message quotes what the user typed, which may hold a 0x00
  // byte that would cut the C string short.
  std::string message_;
  const void* address_;
};

// NOLINTBEGIN(bugprone-macro-parentheses): a class name and a base class cannot be parenthesised.
#define TARVIK_EXCEPTION_CLASS(Name, Base)                   \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  };
// NOLINTEND(bugprone-macro-parentheses)

// "'%s' is not a valid floating point value"
TARVIK_EXCEPTION_CLASS(EConvertError, Exception)
// "Floating point overflow"
TARVIK_EXCEPTION_CLASS(EOverflow, Exception)
TARVIK_EXCEPTION_CLASS(EStreamError, Exception)
// "Cannot create file %s"
TARVIK_EXCEPTION_CLASS(EFCreateError, EStreamError)
// "Cannot open file %s"
TARVIK_EXCEPTION_CLASS(EFOpenError, EStreamError)
// "Stream write error"
TARVIK_EXCEPTION_CLASS(EWriteError, EStreamError)
// "Line too long": a line read holds more than its reader can take
TARVIK_EXCEPTION_CLASS(EReadError, EStreamError)

#undef TARVIK_EXCEPTION_CLASS

}  // namespace base
