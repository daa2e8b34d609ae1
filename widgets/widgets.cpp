// SPDX-License-Identifier: MIT
#include "widgets/widgets.h"

#include "widgets/accessible.h"
#include "widgets/classic_look.h"

namespace widgets {

// Installs the accessible factory, then gives `app` its first desktop look.
void SetUpWidgets(QApplication& app) {
  InstallAccessibleFactory();
  ApplyDesktopLook(app);
}

}  // namespace widgets
