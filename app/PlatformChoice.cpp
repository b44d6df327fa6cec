/*
 * Picks a window system from four environment variables and the running Qt's version. The
 * constructor puts a pick into QT_QPA_PLATFORM, and done() removes it only if the constructor set
 * it.
 */
#include "PlatformChoice.h"

#include <QLibraryInfo>
#include <QList>
#include <QtGlobal>

namespace vkn {

QByteArray preferredPlatform(const DesktopSession& session, const QVersionNumber& qt) {
  // Whole entries are compared: "ubuntu:GNOME" counts as GNOME, while "GNOME-Classic" alone does
  // not.
  const bool gnome = session.currentDesktop.split(':').contains("GNOME");
  if (session.qpaPlatform.isEmpty() && session.sessionType == "wayland" && gnome &&
      !session.display.isEmpty() && qt < QVersionNumber(6, 8)) {
    return "xcb";
  }
  return {};
}

PlatformChoice::PlatformChoice() {
#ifdef Q_OS_LINUX
  const DesktopSession session{qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                               qgetenv("XDG_CURRENT_DESKTOP"), qgetenv("DISPLAY")};
  const QByteArray platform = preferredPlatform(session, QLibraryInfo::version());
  if (!platform.isEmpty()) {
    asked_ = qputenv("QT_QPA_PLATFORM", platform);
  }
#endif
}

void PlatformChoice::done() {
  if (asked_) {
    qunsetenv("QT_QPA_PLATFORM");
    asked_ = false;
  }
}

}  // namespace vkn
