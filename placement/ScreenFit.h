#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

namespace vkn {

// Where a window's frame, wanted at frame.topLeft(), goes to lie inside area
// (a screen's available area): where it is wanted when it fits there;
// otherwise moved, never resized, just far enough. In a direction the frame is
// larger than the area, its top or left edge goes to the area's, so the title
// bar and the menu stay on the screen.
QPoint fitInside(const QRect& frame, const QRect& area);

// The frame that the margins Qt reports for a window tell; null while none is
// known. Under X, until the window manager has told the frame's extents, Qt
// works the frame out from the window's parent; before the window is framed
// that parent is the window itself or no frame at all, and the margins come
// out as the difference between the server's size and the size Qt last asked
// for: negative, or nothing left and above with something right or below.
// Elsewhere the margins stand (a frame may overlap the client area by a
// pixel, as under Wine).
QMargins toldFrame(const QMargins& reported, bool underX);

// Under Wayland a client learns neither the compositor's panels (Qt's
// available area is the whole output) nor the title bar where the
// compositor draws it (the margins are then none): a window is fitted to
// the output less room for the tallest of the usual panels, its frame given
// at least the tallest of the compositors' own title bars. So the title bar
// and the bottom of the window stay on the output wherever the compositor
// puts the window. In logical pixels, also where the compositor's are
// smaller (QT_SCALE_FACTOR): more room, never less.
inline constexpr int kWaylandPanelRoom = 44;     // Plasma's panel; GNOME's, weston's: 32
inline constexpr int kWaylandTitleBarRoom = 37;  // KWin's Breeze title bar
QRect waylandArea(const QRect& output);
QMargins waylandFrame(const QMargins& reported);

}  // namespace vkn
