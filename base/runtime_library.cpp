// SPDX-License-Identifier: MIT
#include "base/runtime_library.h"

#include <dlfcn.h>

namespace base {

// RTLD_LOCAL: the library's symbols serve only the calls bound here, never the program's
// other libraries. The handle is never closed (see the header), so there is no destructor.
RuntimeLibrary::RuntimeLibrary(const char* soname) {
  // cppcheck-suppress noDestructor
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  complete_ = handle_ != nullptr;
}

void* RuntimeLibrary::Find(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace base
