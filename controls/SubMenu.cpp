#include "SubMenu.h"

#include <QStyleOptionMenuItem>

#include "MenuItem.h"

namespace vkn {

SubMenu::SubMenu(QWidget* parent) : QMenu(parent) {}

void SubMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  const auto* item = qobject_cast<const MenuItem*>(action->parent());
  if (item != nullptr && item->isRadioItem() &&
      option->checkType != QStyleOptionMenuItem::NotCheckable) {
    option->checkType = QStyleOptionMenuItem::Exclusive;
  }
}

}  // namespace vkn
