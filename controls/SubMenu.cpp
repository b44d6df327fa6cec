#include "SubMenu.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <cmath>

#include "MenuItem.h"

namespace vkn {

SubMenu::SubMenu(QWidget* parent) : QMenu(parent) {}

// The base menu's painting calls this as well as paintEvent below, so both see the same radio
// type. Items that cannot be checked keep their type and get no mark.
void SubMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  const auto* item = qobject_cast<const MenuItem*>(action->parent());
  if (item != nullptr && item->isRadioItem() &&
      option->checkType != QStyleOptionMenuItem::NotCheckable) {
    option->checkType = QStyleOptionMenuItem::Exclusive;
  }
}

namespace {

// The menu bar a menu hangs from, through its parent menus; title: the bar's
// item it hangs from.
QMenuBar* barOf(const QMenu* menu, QAction** title) {
  for (int depth = 0; menu != nullptr && depth < 16; ++depth) {
    const QMenu* parent = nullptr;
    for (QObject* holder : menu->menuAction()->associatedObjects()) {
      if (auto* bar = qobject_cast<QMenuBar*>(holder)) {
        *title = menu->menuAction();
        return bar;
      }
      if (auto* holding = qobject_cast<QMenu*>(holder)) {
        parent = holding;
      }
    }
    menu = parent;
  }
  return nullptr;
}

}  // namespace

QMenu* SubMenu::parentMenu() const {
  for (QObject* holder : menuAction()->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) {
      return menu;
    }
  }
  return nullptr;
}

void SubMenu::keyPressEvent(QKeyEvent* event) {
  QAction* title = nullptr;
  QMenuBar* bar = barOf(this, &title);
  const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
  const QAction* current = activeAction();
  // Right on an item with a submenu opens that submenu, and Left in a
  // submenu goes back to its parent menu, as ever.
  const bool staysInMenu = (step > 0 && current != nullptr && current->menu() != nullptr) ||
                           (step < 0 && title != menuAction());
  if (bar == nullptr || step == 0 || event->modifiers() != Qt::NoModifier || staysInMenu) {
    QPointer<QMenu> parent = step < 0 ? parentMenu() : nullptr;
    QMenu::keyPressEvent(event);
    // Back in the parent menu its item has the focus again, and says so:
    // Qt leaves it unsaid, as the item was the parent's current one before.
    if (parent && parent->isVisible() && !isVisible()) {
      QAccessibleEvent focus(parent.data(), QAccessible::Focus);
      focus.setChild(static_cast<int>(parent->actions().indexOf(menuAction())));
      QAccessible::updateAccessibility(&focus);
    }
    return;
  }
  const QList<QAction*> titles = bar->actions();
  const qsizetype count = titles.size();
  const qsizetype here = titles.indexOf(title);
  for (qsizetype offset = 1; here >= 0 && offset < count; ++offset) {
    QAction* next = titles[((here + step * offset) % count + count) % count];
    if (next->isVisible() && next->isEnabled() && !next->isSeparator() && next->menu()) {
      bar->setActiveAction(next);
      break;
    }
  }
  event->accept();
}

void SubMenu::paintEvent(QPaintEvent* event) {
  QMenu::paintEvent(event);
  QPainter painter(this);
  const auto all = actions();
  for (QAction* action : all) {
    const auto* item = qobject_cast<const MenuItem*>(action->parent());
    const QRect row = actionGeometry(action);
    if (item == nullptr || !item->isRadioItem() || !item->isChecked() ||
        action->menu() == nullptr || !action->isVisible() || !event->rect().intersects(row)) {
      continue;
    }
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    option.rect = row;
    if (!markArea(option).isEmpty()) {
      continue;  // the style draws it
    }
    // The mark as the style draws it in a row without a submenu, and nothing
    // else of that row.
    QStyleOptionMenuItem plain = option;
    plain.menuItemType = QStyleOptionMenuItem::Normal;
    const QRect mark = markArea(plain);
    if (mark.isEmpty()) {
      continue;
    }
    painter.save();
    // The mark's area is relative to the row, so it is moved to the row's place. Without the clip
    // the whole normal row would be painted over the one already there.
    painter.setClipRect(mark.translated(row.topLeft()) & event->rect());
    style()->drawControl(QStyle::CE_MenuItem, &plain, &painter, this);
    painter.restore();
  }
}

QImage SubMenu::drawnRow(const QStyleOptionMenuItem& option) const {
  QStyleOptionMenuItem atOrigin = option;
  atOrigin.rect.moveTopLeft(QPoint(0, 0));
  const qreal ratio = devicePixelRatio();
  QImage image(atOrigin.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  style()->drawControl(QStyle::CE_MenuItem, &atOrigin, &painter, this);
  return image;
}

QRect SubMenu::markArea(const QStyleOptionMenuItem& option) const {
  QStyleOptionMenuItem checked = option;
  checked.checked = true;
  QStyleOptionMenuItem unchecked = option;
  unchecked.checked = false;
  // Both copies keep the same rect, so the two pictures are equally large and one pair of loop
  // bounds serves both.
  const QImage on = drawnRow(checked);
  const QImage off = drawnRow(unchecked);
  QRect differing;
  for (int y = 0; y < on.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(on.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(off.constScanLine(y));
    for (int x = 0; x < on.width(); ++x) {
      if (a[x] != b[x]) {
        differing |= QRect(x, y, 1, 1);
      }
    }
  }
  if (differing.isEmpty()) {
    return {};
  }
  // In the row's own pixels, covering every device pixel that differs.
  const qreal ratio = on.devicePixelRatio();
  // Rounds outward. At ratio 1.5, device columns 4 to 9 give left floor(2.67) = 2 and right
  // ceil(10 / 1.5) = 7, a width of 5; the + 1 is there because QRect's right() is the last column
  // inside.
  const int left = int(std::floor(differing.left() / ratio));
  const int top = int(std::floor(differing.top() / ratio));
  const int right = int(std::ceil((differing.right() + 1) / ratio));
  const int bottom = int(std::ceil((differing.bottom() + 1) / ratio));
  return {left, top, right - left, bottom - top};
}

}  // namespace vkn
