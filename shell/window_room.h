// Where the program's secondary windows (the error box, the help window) open: inside the
// work area of the screen, never under a panel, centred over the main window where there
// is one.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The frame that the window manager draws around a window: what it has told, or while it
// has told nothing, a title bar and thin borders.
QMargins ExpectedFrame(const QWidget& window);

// The top-left corner of a frame of `outer` size: centred over `over` (a frame; the work
// area itself where it is empty), then moved as little as keeps it inside `room`, the
// screen's work area. A frame larger than the room keeps its top-left corner in it.
QPoint PlaceInRoom(const QRect& room, QSize outer, const QRect& over);

// Moves a top-level window so that its frame lies where PlaceInRoom puts it, on the work
// area of the screen of `main_window` where that is shown, and centred over it when
// `centre_over_main` (else on the work area). Does nothing natively on Wayland, where the
// compositor places windows.
void PlaceInWorkArea(QWidget& window, const QWidget* main_window, bool centre_over_main);

}  // namespace platform
