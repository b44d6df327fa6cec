#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

struct xcb_connection_t;

namespace vkn::testing {

// A top-level window of the X server, as a window manager would see it.
struct TopWindow {
  std::uint32_t id = 0;
  QString title;       // _NET_WM_NAME, else WM_NAME
  QRect geometry;      // on the screen
  bool popup = false;  // override-redirect: menus and tooltips
  std::uint32_t transientFor = 0;
  qint64 pid = 0;  // _NET_WM_PID, 0 when unset
};

// The X display of $DISPLAY, seen from outside the program under test: the
// windows on the screen and their pixels through a connection of our own,
// mouse and keyboard through xdotool (XTEST, as real devices), and the
// clipboard through Qt's.
class XDesktop {
 public:
  XDesktop();
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool connected() const { return connection_ != nullptr; }
  QSize screenSize() const { return screenSize_; }

  // The viewable top-level windows, bottom to top; only those of process pid
  // when pid is not 0.
  QList<TopWindow> windows(qint64 pid = 0) const;

  // The screen's pixels in area (screen coordinates), as RGB32.
  QImage grab(const QRect& area) const;

  // The pictures of a window's _NET_WM_ICON, as ARGB32.
  QList<QImage> windowIcons(std::uint32_t window) const;

  // Asks a window to close, as a window manager's close button does: the
  // WM_DELETE_WINDOW message of the window's WM_PROTOCOLS.
  bool askToClose(std::uint32_t window) const;

  // Mouse and keyboard. Each returns false when xdotool failed; lastError()
  // then says why.
  bool moveTo(QPoint at);
  bool click(QPoint at);
  bool keys(const QStringList& keys);
  QString lastError() const { return lastError_; }

  // Runs the key strokes that copy something (ctrl+c) and returns what
  // reached the clipboard, or a null string when nothing did in time. An
  // empty text copied reads as nothing.
  QString copied(const QStringList& copyKeys);

 private:
  bool xdotool(const QStringList& arguments);
  std::uint32_t atom(const char* name) const;
  QByteArray property(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                      std::uint32_t longLength = 1024) const;

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  QSize screenSize_;
  mutable QHash<QByteArray, std::uint32_t> atoms_;
  QString lastError_;
};

}  // namespace vkn::testing
