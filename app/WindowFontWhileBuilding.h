#pragma once

#include <QFont>

class QWidget;

namespace vkn {

// Makes a window's font the application's default while the window's
// controls are built, then puts the desktop's back. Qt's line edit lays out
// its empty text in the application's font before it takes its own, which
// would load a font that the window never draws: about a twentieth of all
// the work to the first frame. Only the application's default is swapped:
// the fonts the style gives menus and message boxes stay, and no widget is
// told of a change.
//
// Once the default has been set, Qt no longer reads the desktop's font anew
// when the desktop's theme changes; the window does so from then on.
class WindowFontWhileBuilding {
 public:
  explicit WindowFontWhileBuilding(QWidget& window);
  ~WindowFontWhileBuilding();
  WindowFontWhileBuilding(const WindowFontWhileBuilding&) = delete;
  WindowFontWhileBuilding& operator=(const WindowFontWhileBuilding&) = delete;

 private:
  QWidget& window_;
  const QFont desktop_;
};

}  // namespace vkn
