// SPDX-License-Identifier: MIT
// A shared library opened at run time (dlopen) instead of linked, for a library that only
// some desktops or some moments need, so that a start without it pays nothing for it. Its
// calls are found by name (dlsym) into pointers typed after the library's own header:
//
//   struct Calls { decltype(&ca_context_create) context_create; ... };
//   base::RuntimeLibrary library("libcanberra.so.0");
//   Calls calls{};
//   library.Bind(calls.context_create, "ca_context_create");
//   if (!library.Complete()) ...   // the library or one of its calls is missing
//
// so that a call whose type differs from the header's does not compile. The library stays
// loaded until the process ends: the calls found in it, and whatever the caller made through
// them, may live as long.
#pragma once

namespace base {

class RuntimeLibrary {
 public:
  // kOpen loads the library where it is not loaded yet; kIfLoaded only takes it where
  // another library of the process (a plug-in of Qt's, say) has loaded it already.
  enum class Load { kOpen, kIfLoaded };

  // Opens the library of that name (its soname, as the dynamic loader looks it up); a missing
  // or broken library, or one not loaded yet under kIfLoaded, leaves the object empty, which
  // Complete() tells.
  explicit RuntimeLibrary(const char* soname, Load load = Load::kOpen);

  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

  // Points `call` at the library's function `name`; null, and the library incomplete, where
  // the library or the function is missing.
  template <typename Function>
  void Bind(Function*& call, const char* name) {
    call = reinterpret_cast<Function*>(Find(name));
    if (call == nullptr) complete_ = false;
  }

  // The library was opened and every call bound so far was found.
  bool Complete() const { return complete_; }

 private:
  void* Find(const char* name) const;

  void* handle_ = nullptr;
  bool complete_ = false;
};

}  // namespace base
