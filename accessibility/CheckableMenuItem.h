#pragma once

#include "WrappedInterface.h"

class QAction;
class QMenu;

namespace vkn {

// A checkable menu item for assistive technology: Qt's own menu item in all
// but its role, which is that of a check box. Qt 6.4 tells AT-SPI an item's
// checked state but not that it can be checked, so a screen reader said
// nothing of an unchecked item; a check box is read "checked" or "not
// checked". The radio items are check boxes too: what matters to the player
// is which is checked.
class CheckableMenuItem final : public WrappedInterface {
 public:
  // The interface for a checkable action on a menu, or null for any other
  // object.
  static QAccessibleInterface* create(QObject* object);

  QAccessible::Role role() const override;
  QAccessible::State state() const override;

 private:
  CheckableMenuItem(QAction* action, QAccessibleInterface* qt);
  QAction* action_;
};

// A menu for assistive technology: Qt's own, which finds the place of its
// items that are check boxes too (Qt's looks only for menu items).
class MenuAccessible final : public WrappedInterface {
 public:
  // The interface for a menu, or null for any other object.
  static QAccessibleInterface* create(QObject* object);

  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  MenuAccessible(QMenu* menu, QAccessibleInterface* qt);
  QMenu* menu_;
};

}  // namespace vkn
