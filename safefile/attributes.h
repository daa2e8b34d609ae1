// SPDX-License-Identifier: MIT
// What a file is besides its contents: owner and group, permission bits, the ACL and the
// other extended attributes.
#pragma once

#include <sys/stat.h>

namespace safefile {

// Makes the open file `copy` the same as the open file `original` (whose status is
// `original_status`) in everything but its contents and its links: the same owner and
// group, the same permission bits less set-user-id, set-group-id and sticky, and the same
// extended attributes, the ACL (system.posix_acl_access) included; attributes that the
// copy has and the original lacks (an ACL inherited from the folder, say) are removed.
// False when any of it cannot be done, for want of the right to give the file away or to
// set an attribute; the copy may then be changed in part.
bool MakeSame(int copy, int original, const struct stat& original_status);

// The permission bits that a file created now with mode 0666 gets without a default ACL:
// 0666 less the umask.
mode_t NewFileMode();

}  // namespace safefile
