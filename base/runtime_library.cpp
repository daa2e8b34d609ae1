// SPDX-License-Identifier: MIT
#include "base/runtime_library.h"

#include <dlfcn.h>

namespace base {

// RTLD_LOCAL: the library's symbols serve only the calls bound here, never the program's
// other libraries. A library that is loaded already keeps the binding it was loaded with
// (RTLD_LAZY asks for no more). The handle is never closed (see the header), so there is no
// destructor.
RuntimeLibrary::RuntimeLibrary(const char* soname, Load load) {
  const int mode = load == Load::kIfLoaded ? RTLD_LAZY | RTLD_NOLOAD : RTLD_NOW;
  // cppcheck-suppress noDestructor
  handle_ = dlopen(soname, mode | RTLD_LOCAL);
  complete_ = handle_ != nullptr;
}

void* RuntimeLibrary::Find(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace base
