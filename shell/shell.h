// The application shell: the application object with its message loop, error box and
// guard (application.h), start-up with the display probe and the start-up errors
// (startup.h), the help window (help_window.h), and the shell request that hands a file to
// the desktop's associated application (shell_open.h, without the toolkit).
#pragma once

#include "shell/application.h"
#include "shell/help_window.h"
#include "shell/shell_open.h"
#include "shell/startup.h"
