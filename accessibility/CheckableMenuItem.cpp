#include "CheckableMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vkn {

namespace {

// Set while Qt makes its own item: the factory then leaves the action to Qt.
bool makingQtItem = false;

}  // namespace

QAccessibleInterface* CheckableMenuItem::create(QObject* object) {
  auto* action = qobject_cast<QAction*>(object);
  if (makingQtItem || !action || !action->isCheckable()) {
    return nullptr;
  }
  for (QObject* holder : action->associatedObjects()) {
    auto* widget = qobject_cast<QWidget*>(holder);
    if (!qobject_cast<QMenu*>(widget) && !qobject_cast<QMenuBar*>(widget)) {
      continue;
    }
    const int index = static_cast<int>(widget->actions().indexOf(action));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(widget);
    if (index < 0 || !menu) {
      continue;
    }
    // The menu makes and registers Qt's item for its action.
    makingQtItem = true;
    QAccessibleInterface* item = menu->child(index);
    makingQtItem = false;
    if (item && item->object() == action) {
      return new CheckableMenuItem(action, QAccessible::uniqueId(item));
    }
  }
  return nullptr;
}

CheckableMenuItem::CheckableMenuItem(QAction* action, QAccessible::Id qtItem)
    : action_(action), qtItem_(qtItem) {}

CheckableMenuItem::~CheckableMenuItem() {
  QAccessible::deleteAccessibleInterface(qtItem_);
}

QAccessibleInterface* CheckableMenuItem::qt() const {
  return QAccessible::accessibleInterface(qtItem_);
}

bool CheckableMenuItem::isValid() const {
  return qt() && qt()->isValid();
}
QObject* CheckableMenuItem::object() const {
  return action_;
}
QWindow* CheckableMenuItem::window() const {
  return qt()->window();
}
QList<QPair<QAccessibleInterface*, QAccessible::Relation>> CheckableMenuItem::relations(
    QAccessible::Relation match) const {
  return qt()->relations(match);
}
QAccessibleInterface* CheckableMenuItem::focusChild() const {
  return qt()->focusChild();
}
QAccessibleInterface* CheckableMenuItem::childAt(int x, int y) const {
  return qt()->childAt(x, y);
}
QAccessibleInterface* CheckableMenuItem::parent() const {
  return qt()->parent();
}
QAccessibleInterface* CheckableMenuItem::child(int index) const {
  return qt()->child(index);
}
int CheckableMenuItem::childCount() const {
  return qt()->childCount();
}
int CheckableMenuItem::indexOfChild(const QAccessibleInterface* child) const {
  return qt()->indexOfChild(child);
}
QString CheckableMenuItem::text(QAccessible::Text t) const {
  return qt()->text(t);
}
void CheckableMenuItem::setText(QAccessible::Text t, const QString& text) {
  qt()->setText(t, text);
}
QRect CheckableMenuItem::rect() const {
  return qt()->rect();
}
QAccessible::Role CheckableMenuItem::role() const {
  return QAccessible::CheckBox;
}
QAccessible::State CheckableMenuItem::state() const {
  QAccessible::State state = qt()->state();
  state.checkable = true;
  state.checked = action_->isChecked();
  return state;
}
void* CheckableMenuItem::interface_cast(QAccessible::InterfaceType type) {
  return qt()->interface_cast(type);
}

}  // namespace vkn
