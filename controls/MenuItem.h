#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace vkn {

class SubMenu;

// A menu item whose marks and clicks follow the game's menu rather than a Qt
// action's ways:
//
// - It never checks or unchecks itself when the user chooses it. Qt flips a
//   checkable QAction before its triggered signal; the item puts the mark back
//   before Click is raised, so marks change only through setChecked().
// - The radio rule: setChecked(true) on a radio item clears every other radio
//   item of the same group index under the same parent item; setChecked(false)
//   touches nothing else. Plain check items are independent of each other.
// - An item that owns a submenu raises Click every time that submenu opens, by
//   the mouse or the keyboard, before anything in it can be chosen; it cannot
//   be chosen otherwise. An item without a submenu raises Click when chosen.
//
// The item wraps a QAction named like the item, so the action can be found
// with findChild<QAction*>(name) from the window. The action's checked state
// mirrors the item's; change it only through the item.
class MenuItem : public QObject {
  Q_OBJECT
 public:
  // An item on the menu bar, after the items already there.
  MenuItem(const QString& name, const QString& caption, QMenuBar* bar);
  // An item in the submenu of parent, after the items already there. The
  // parent gets its submenu with its first item.
  MenuItem(const QString& name, const QString& caption, MenuItem* parent);
  ~MenuItem() override;

  QAction* action() const { return action_; }
  // The submenu, or nullptr while the item has no items of its own.
  QMenu* subMenu() const;
  // The parent item, or nullptr for an item on the menu bar.
  MenuItem* parentItem() const;

  bool isChecked() const { return checked_; }
  // Shows or removes the check mark at once, applying the radio rule. The item
  // shows a check box (or a radio mark) from its first setChecked() on.
  void setChecked(bool checked);

  bool isRadioItem() const { return radio_; }
  // A radio item is drawn with a radio mark and takes part in the radio rule
  // with the radio items of the same group index under the same parent.
  void setRadioItem(bool radio, int groupIndex);

 signals:
  void Click();

 private:
  MenuItem(const QString& name, const QString& caption, QObject* parent);
  void addItem(MenuItem* item);
  void onTriggered();
  void turnSiblingsOff();

  QAction* action_;
  QPointer<SubMenu> subMenu_;
  bool checked_ = false;
  bool radio_ = false;
  int groupIndex_ = 0;
};

}  // namespace vkn
