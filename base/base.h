// The system base, on which every other folder stands and which stands on nothing of the
// program's: the failures with the program's message texts (exceptions.h), the ASCII digit
// test (ascii.h), the trim and the list walk (strings.h), the descriptor, EINTR retry,
// link, environment and path chores (posix.h), the event sender (tobject.h) and the edit
// box's bound (edit_limit.h). No toolkit.
#pragma once

#include "base/ascii.h"
#include "base/edit_limit.h"
#include "base/exceptions.h"
#include "base/posix.h"
#include "base/strings.h"
#include "base/tobject.h"
