#include "WindowFontWhileBuilding.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>

namespace vkn {

namespace {

// Reads the desktop's font anew on every theme change the window is told of,
// as Qt does for an application whose font was never set.
class DesktopFontFollower final : public QObject {
 public:
  explicit DesktopFontFollower(QWidget& window) : QObject(&window) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ThemeChange) {
      QGuiApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    return false;
  }
};

}  // namespace

WindowFontWhileBuilding::WindowFontWhileBuilding(QWidget& window)
    : window_(window), desktop_(QGuiApplication::font()) {
  QGuiApplication::setFont(window.font());
}

WindowFontWhileBuilding::~WindowFontWhileBuilding() {
  QGuiApplication::setFont(desktop_);
  new DesktopFontFollower(window_);
}

}  // namespace vkn
