#include "Accessibility.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#ifdef VKN_ATSPI_SCREEN
#include "AtSpiScreen.h"
#endif
#include "BoardAccessible.h"
#include "BoardCanvas.h"
#include "CheckableMenuItem.h"
#include "LineEditAccessible.h"
#include "RecordsGrid.h"
#include "RecordsGridAccessible.h"

namespace vkn::accessibility {

namespace {

std::function<void(QAccessibleEvent*)>& watcher() {
  static std::function<void(QAccessibleEvent*)> watching;
  return watching;
}

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* board = qobject_cast<BoardCanvas*>(object)) {
    if (auto* link = board->findChild<BoardLink*>(QString(), Qt::FindDirectChildrenOnly)) {
      return new BoardAccessible(board, link);
    }
    return nullptr;
  }
  if (auto* grid = qobject_cast<RecordsGrid*>(object)) {
    return new RecordsGridAccessible(grid);
  }
  if (WrappedInterface::makingQt()) {
    return nullptr;  // Qt's own, for a wrapper of the game's
  }
#ifndef Q_OS_WIN
  // AT-SPI only: Qt's UI Automation bridge tells a menu item's toggle state
  // by itself.
  if (QAccessibleInterface* item = CheckableMenuItem::create(object)) {
    return item;
  }
  if (QAccessibleInterface* menu = MenuAccessible::create(object)) {
    return menu;
  }
#endif
  // Every line edit, as Qt's own factory would, save a spin box's inner one,
  // which has none.
  if (auto* edit = qobject_cast<QLineEdit*>(object)) {
    if (edit->objectName() == QLatin1String("qt_spinbox_lineedit")) {
      return nullptr;
    }
    return new LineEditAccessible(edit);
  }
  return nullptr;
}

// Whether a focus event for object comes while a menu is open that the
// object is no part of.
bool behindOpenMenu(QObject* object) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  auto* widget = qobject_cast<QWidget*>(object);
  return menu != nullptr && widget != nullptr && widget->window() != menu &&
         qobject_cast<QMenuBar*>(widget) == nullptr;
}

QAccessible::UpdateHandler& nextHandler() {
  static QAccessible::UpdateHandler next = nullptr;
  return next;
}

// Every event on its way to the platform's bridge. Qt moves the focus to the
// menu bar and back to the window's focused control whenever it goes from
// one menu of the bar to the next (Left, Right), and tells that as a focus
// event for the control: a screen reader then read the score box in place
// of the menu (Qt 6.4 and 6.8). While a menu is open the keyboard is in it,
// so such an event is not passed on; the one when the menu has closed is.
void passOn(QAccessibleEvent* event) {
  if (event->type() == QAccessible::Focus && behindOpenMenu(event->object())) {
    return;
  }
  if (QAccessible::UpdateHandler next = nextHandler()) {
    next(event);
    return;
  }
  // Without a handler Qt hands the event to the platform.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(passOn);
}

class ActiveWatch final : public QObject, public QAccessible::ActivationObserver {
 public:
  ActiveWatch(QObject* owner, std::function<void()> apply)
      : QObject(owner), apply_(std::move(apply)) {
    QAccessible::installActivationObserver(this);
  }
  ~ActiveWatch() override { QAccessible::removeActivationObserver(this); }
  void accessibilityActiveChanged(bool active) override {
    if (active && apply_) {
      // Once: the names then follow the controls by themselves.
      auto apply = std::move(apply_);
      apply_ = nullptr;
      apply();
    }
  }

 private:
  std::function<void()> apply_;
};

}  // namespace

void whenActive(QObject* owner, std::function<void()> apply) {
  if (QAccessible::isActive()) {
    apply();
    return;
  }
  new ActiveWatch(owner, std::move(apply));
}

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    nextHandler() = QAccessible::installUpdateHandler(passOn);
#ifdef VKN_ATSPI_SCREEN
    screenAtSpiRequests();
#endif
    return true;
  }();
  (void)installed;
}

void announce(QAccessibleEvent& event) {
  if (watcher()) {
    watcher()(&event);
  }
  QAccessible::updateAccessibility(&event);
}

void setWatcher(std::function<void(QAccessibleEvent*)> watching) {
  watcher() = std::move(watching);
}

void attachBoard(BoardCanvas& board, Game& game) {
  new BoardLink(board, game);
}

void tell(BoardCanvas& board, const QString& words) {
  if (auto* link = board.findChild<BoardLink*>(QString(), Qt::FindDirectChildrenOnly)) {
    link->tell(words);
  }
}

}  // namespace vkn::accessibility
