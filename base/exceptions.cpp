// SPDX-License-Identifier: MIT
#include "base/exceptions.h"

namespace base {

// Not inlined, so that the return address is the code that raised the exception.
__attribute__((noinline)) Exception::Exception(const std::string& message)
    : std::runtime_error(message), message_(message), address_(__builtin_return_address(0)) {}

}  // namespace base
