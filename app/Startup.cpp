#include "Startup.h"

#include <QApplication>

#include "Pictures.h"

namespace vkn {

void prepareApplication() {
  QApplication::setApplicationName(QStringLiteral("ВельмоКрестикиНолики"));
  // The style whose menus show radio marks beside a submenu's arrow.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setWindowIcon(pictures::applicationIcon());
}

}  // namespace vkn
