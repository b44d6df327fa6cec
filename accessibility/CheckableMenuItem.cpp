/*
 * Wraps the interfaces Qt makes for menus and checkable actions, replacing an item's role and
 * state and a menu's search for its children. Each create() has Qt build its own interface inside
 * makeQt(), during which makingQt() makes these functions decline; otherwise the request would
 * come back here without end.
 */
#include "CheckableMenuItem.h"

#include <QAction>
#include <QMenu>

namespace vkn {

QAccessibleInterface* CheckableMenuItem::create(QObject* object) {
  auto* action = qobject_cast<QAction*>(object);
  if (makingQt() || !action || !action->isCheckable()) {
    return nullptr;
  }
  // An action can sit on several widgets; the first menu that yields Qt's item for it is used.
  for (QObject* holder : action->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(holder);
    const int index = menu ? static_cast<int>(menu->actions().indexOf(action)) : -1;
    QAccessibleInterface* menuInterface =
        menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    if (index < 0 || !menuInterface) {
      continue;
    }
    // The menu makes and registers Qt's item for its action.
    QAccessibleInterface* item = makeQt([&] { return menuInterface->child(index); });
    // Checked against the action, so that a wrapper never stands for a different item.
    if (item && item->object() == action) {
      return new CheckableMenuItem(action, item);
    }
  }
  return nullptr;
}

CheckableMenuItem::CheckableMenuItem(QAction* action, QAccessibleInterface* qt)
    : WrappedInterface(action, qt), action_(action) {}

QAccessible::Role CheckableMenuItem::role() const {
  return QAccessible::CheckBox;
}

QAccessible::State CheckableMenuItem::state() const {
  QAccessible::State state = qt()->state();
  state.checkable = true;
  state.checked = action_->isChecked();
  return state;
}

QAccessibleInterface* MenuAccessible::create(QObject* object) {
  auto* menu = qobject_cast<QMenu*>(object);
  if (makingQt() || !menu) {
    return nullptr;
  }
  QAccessibleInterface* qt = makeQt([&] { return QAccessible::queryAccessibleInterface(menu); });
  return qt ? new MenuAccessible(menu, qt) : nullptr;
}

MenuAccessible::MenuAccessible(QMenu* menu, QAccessibleInterface* qt)
    : WrappedInterface(menu, qt), menu_(menu) {}

int MenuAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Matched by action, not by interface pointer or role, so wrapped items are found as well.
  auto* action = child ? qobject_cast<QAction*>(child->object()) : nullptr;
  return action ? static_cast<int>(menu_->actions().indexOf(action)) : -1;
}

}  // namespace vkn
