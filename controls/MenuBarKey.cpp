/*
 * Ties F10 to the menu bar's window and reads the bar's actions at each press, so later menu
 * changes count.
 */
#include "MenuBarKey.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>

namespace vkn {

void openMenuBarWithF10(QMenuBar* bar) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
  key->setObjectName(QStringLiteral("menuBarKey"));
  // With bar as context, the connection ends when the bar is destroyed, though the shortcut
  // belongs to the window.
  QObject::connect(key, &QShortcut::activated, bar, [bar] {
    for (QAction* action : bar->actions()) {
      if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
        bar->setActiveAction(action);
        return;
      }
    }
  });
}

}  // namespace vkn
