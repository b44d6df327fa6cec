#pragma once

#include <QAccessibleInterface>

class QAction;

namespace vkn {

// A checkable menu item for assistive technology: Qt's own menu item in all
// but its role, which is that of a check box. Qt 6.4 tells AT-SPI an item's
// checked state but not that it can be checked, so a screen reader said
// nothing of an unchecked item; a check box is read "checked" or "not
// checked". The radio items are check boxes too: what matters to the player
// is which is checked.
class CheckableMenuItem final : public QAccessibleInterface {
 public:
  // The interface for a checkable action on a menu or the menu bar, or null
  // for any other object; Qt's own item is made through the menu.
  static QAccessibleInterface* create(QObject* object);
  ~CheckableMenuItem() override;

  bool isValid() const override;
  QObject* object() const override;
  QWindow* window() const override;
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

 private:
  CheckableMenuItem(QAction* action, QAccessible::Id qtItem);
  QAccessibleInterface* qt() const;

  QAction* action_;
  QAccessible::Id qtItem_;
};

}  // namespace vkn
