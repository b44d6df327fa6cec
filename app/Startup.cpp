#include "Startup.h"

#include <QApplication>

#include "Pictures.h"

namespace vkn {

void prepareApplication() {
  QApplication::setApplicationName(QStringLiteral("ВельмоКрестикиНолики"));
  QApplication::setWindowIcon(pictures::applicationIcon());
}

}  // namespace vkn
