// SPDX-License-Identifier: MIT
// The path walk: where a path leads, resolved one part at a time from open folders, so that
// a symbolic link that another user planted in a shared sticky folder (such as /tmp) is not
// followed, anywhere on the path and at any moment.
#pragma once

#include <optional>
#include <string>

#include "base/posix.h"

namespace safefile {

// Where opening a path leads: the folder that holds its last part, open, and that part's
// name in it. The name may not exist yet, and is opened by the caller relative to the
// folder and without following a link.
struct Place {
  base::UniqueFd folder;
  std::string name;
};

// Resolves `path` as the kernel would, following every symbolic link on the way (the last
// part included) where the kernel's protected-symlinks rule allows it, whatever the
// machine's setting: in a folder that anyone may write to and that is sticky, only a link
// of the running user's own or of the folder's owner. Each part is looked at and then
// opened without following; both must be the same object, so a part that another user
// swaps for a link in between is refused, never followed. Nothing when a link is refused or
// cannot be read, the links loop, a folder on the way is missing or no folder, or a part
// changed while it was resolved.
std::optional<Place> Resolve(const std::string& path);

}  // namespace safefile
