#pragma once

#include <QMenu>

class QStyleOptionMenuItem;

namespace vkn {

// The submenu of a MenuItem. Qt draws a radio mark only for the actions of an
// exclusive QActionGroup, and such a group checks and unchecks actions by
// itself; this menu draws radio items with a radio mark without any group.
//
// A style may leave out the mark of a checked item that owns a submenu (the
// arrow's row); this menu then puts the mark there itself, as the style
// draws it for an item without a submenu.
class SubMenu : public QMenu {
  Q_OBJECT
 public:
  explicit SubMenu(QWidget* parent);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The row drawn by the style on a transparent picture of the row's size.
  QImage drawnRow(const QStyleOptionMenuItem& option) const;
  // Where the style's mark lies in a row: the pixels that differ between the
  // row drawn checked and unchecked, relative to the row. Empty when the
  // style draws no mark for it.
  QRect markArea(const QStyleOptionMenuItem& option) const;
};

}  // namespace vkn
