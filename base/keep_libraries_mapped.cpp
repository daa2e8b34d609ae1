// SPDX-License-Identifier: MIT
// Sanitizer builds only: a dlclose() that leaves every library mapped until the process
// ends, linked into each of the project's programs in place of glibc's.
//
// LeakSanitizer looks for leaks as the process exits, after Qt has unloaded its plugins at
// exit and, with them, the libraries that only the plugins needed (Qt's Wayland client
// library and libwayland-client, for one). A block that such a library allocated and kept
// is then reported from "<unknown module>", which no suppression can name, and whether it
// is reported that way depends on what else the machine happens to have loaded. Kept
// mapped, the report names the library, and the suppressions can be exact. The memory a
// library would have given back on unloading is given back when the process ends.
extern "C" int dlclose(void* /*handle*/) { return 0; }
