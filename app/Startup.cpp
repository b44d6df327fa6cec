/*
 * Names the application, then builds its icon from pixmaps, which requires an existing
 * QApplication, and installs accessibility.
 */
#include "Startup.h"

#include <QApplication>

#include "Accessibility.h"
#include "Pictures.h"

namespace vkn {

void prepareApplication() {
  QApplication::setApplicationName(QStringLiteral("ВельмоКрестикиНолики"));
  QApplication::setWindowIcon(pictures::applicationIcon());
  accessibility::install();
}

}  // namespace vkn
