#pragma once

#include <QMenu>

namespace vkn {

// The submenu of a MenuItem. Qt draws a radio mark only for the actions of an
// exclusive QActionGroup, and such a group checks and unchecks actions by
// itself; this menu draws radio items with a radio mark without any group.
class SubMenu : public QMenu {
  Q_OBJECT
 public:
  explicit SubMenu(QWidget* parent);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

}  // namespace vkn
