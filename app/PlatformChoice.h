#pragma once

#include <QByteArray>
#include <QVersionNumber>

namespace vkn {

// What of the desktop session the choice of window system reads.
struct DesktopSession {
  QByteArray qpaPlatform;     // QT_QPA_PLATFORM: the user's own choice
  QByteArray sessionType;     // XDG_SESSION_TYPE
  QByteArray currentDesktop;  // XDG_CURRENT_DESKTOP, ':'-separated
  QByteArray display;         // DISPLAY: XWayland is there
};

// The window system the game asks Qt for where the user has chosen none:
// XWayland ("xcb") in GNOME's Wayland session under a Qt older than 6.8,
// else none (Qt's own choice). Qt 6.4 tells a Wayland compositor a dialog's
// parent but not that it is modal, which mutter needs before it puts a dialog
// over its parent: there the win message and the records window came up
// beside the game, and a click on the game made it the active window though
// it took no input. Through XWayland mutter reads the dialogs' X hints and
// puts them over the game, as every X window manager does.
QByteArray preferredPlatform(const DesktopSession& session, const QVersionNumber& qt);

// Asks Qt, through QT_QPA_PLATFORM, for the preferred window system, from
// before the application is made until it has chosen (done()): the programs
// the game starts later still choose for themselves.
class PlatformChoice {
 public:
  PlatformChoice();
  void done();

 private:
  bool asked_ = false;
};

}  // namespace vkn
