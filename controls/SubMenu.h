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
//
// Left and Right in a menu of the menu bar open the bar's previous or next
// menu as F10 opens the first one: its title has the focus, and Down goes to
// its first item. Qt's own way went to the first item at once, and a screen
// reader, which reads only the newest focus, never said which menu it was.
// Left in a submenu goes back to its item in the parent menu, which is read
// again.
class SubMenu : public QMenu {
  Q_OBJECT
 public:
  explicit SubMenu(QWidget* parent);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The menu that holds this one's item, if any.
  QMenu* parentMenu() const;
  // The row drawn by the style on a transparent picture of the row's size.
  QImage drawnRow(const QStyleOptionMenuItem& option) const;
  // Where the style's mark lies in a row: the pixels that differ between the
  // row drawn checked and unchecked, relative to the row. Empty when the
  // style draws no mark for it.
  QRect markArea(const QStyleOptionMenuItem& option) const;
};

}  // namespace vkn
