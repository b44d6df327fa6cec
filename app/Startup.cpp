/*
 * Gives the application its name and window icon, then has the accessibility module install
 * itself.
 */
#include "Startup.h"

#include <QApplication>

#include "Accessibility.h"
#include "Pictures.h"
#include "Shown.h"

namespace vkn {

void prepareApplication() {
  QApplication::setApplicationName(QString::fromUtf8(shown::GameName));
  QApplication::setWindowIcon(pictures::applicationIcon());
  accessibility::install();
}

}  // namespace vkn
