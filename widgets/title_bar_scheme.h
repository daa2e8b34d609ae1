// SPDX-License-Identifier: MIT
// Natively on GNOME's Wayland session Qt draws the title bar itself (the Adwaita plugin of
// Qt 6.8), in the light or dark scheme that the desktop portal's settings give
// (org.freedesktop.portal.Settings, org.freedesktop.appearance color-scheme). When the user
// switches the scheme, the plugin takes the new colours at once but draws them only with the
// window's next repaint, which a window whose own colours have already followed may not make:
// the title bar would keep the old scheme. Once the portal tells the change, the program's
// windows are repainted, title bars included.
#pragma once

class QWidget;

namespace widgets {

// Follows the scheme for the title bars that Qt draws, from the first turn of the event loop
// after `window` is shown. Nothing where Qt draws no title bar (a compositor that draws its
// own, X11): then no connection to the session bus is made either. Where Qt draws one, Qt's
// plugin has connected to the session bus already, and the same connection is used.
void FollowTitleBarScheme(QWidget& window);

}  // namespace widgets
