#include "MenuItem.h"

#include <QAction>
#include <QMenuBar>

#include "SubMenu.h"

namespace vkn {

MenuItem::MenuItem(const QString& name, const QString& caption, QObject* parent)
    : QObject(parent), action_(new QAction(caption, this)) {
  setObjectName(name);
  action_->setObjectName(name);
  connect(action_, &QAction::triggered, this, &MenuItem::onTriggered);
}

MenuItem::MenuItem(const QString& name, const QString& caption, QMenuBar* bar)
    : MenuItem(name, caption, static_cast<QObject*>(bar)) {
  bar->addAction(action_);
}

MenuItem::MenuItem(const QString& name, const QString& caption, MenuItem* parent)
    : MenuItem(name, caption, static_cast<QObject*>(parent)) {
  parent->addItem(this);
}

MenuItem::~MenuItem() {
  // The submenu widget belongs to the parent's menu widget; it goes with its
  // item.
  delete subMenu_.data();
}

QMenu* MenuItem::subMenu() const {
  return subMenu_.data();
}

MenuItem* MenuItem::parentItem() const {
  return qobject_cast<MenuItem*>(parent());
}

void MenuItem::addItem(MenuItem* item) {
  if (subMenu_.isNull()) {
    // Parented like QMenu::addMenu does it, so style sheets reach the submenu.
    QWidget* owner = parentItem() ? parentItem()->subMenu() : qobject_cast<QWidget*>(parent());
    subMenu_ = new SubMenu(owner);
    subMenu_->setObjectName(objectName() + QStringLiteral("Menu"));
    // Qt raises nothing for an action whose submenu opens; the item raises
    // its click then, and the game switches its opponent on it.
    connect(subMenu_.data(), &QMenu::aboutToShow, this, &MenuItem::Click);
    action_->setMenu(subMenu_.data());
  }
  subMenu_->addAction(item->action());
}

void MenuItem::setChecked(bool checked) {
  action_->setCheckable(true);
  checked_ = checked;
  action_->setChecked(checked);
  if (checked && radio_) {
    turnSiblingsOff();
  }
}

void MenuItem::setRadioItem(bool radio, int groupIndex) {
  radio_ = radio;
  groupIndex_ = groupIndex;
  if (radio) {
    action_->setCheckable(true);
    action_->setChecked(checked_);
  }
  if (checked_ && radio_) {
    turnSiblingsOff();
  }
}

void MenuItem::turnSiblingsOff() {
  const auto siblings = parent()->findChildren<MenuItem*>(Qt::FindDirectChildrenOnly);
  for (MenuItem* sibling : siblings) {
    if (sibling != this && sibling->radio_ && sibling->groupIndex_ == groupIndex_) {
      sibling->setChecked(false);
    }
  }
}

void MenuItem::onTriggered() {
  // Qt has just toggled the action; the choice itself changes no mark.
  action_->setChecked(checked_);
  if (subMenu_.isNull()) {
    emit Click();
  }
}

}  // namespace vkn
