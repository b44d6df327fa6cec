#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "DesktopLook.h"
#include "MenuItem.h"

using vkn::MenuItem;

namespace {

// Items of two parents on one menu bar: radio groups 1 and 2 and two plain
// check items under the first, a radio item of group 1 under the second.
struct RuleMenu {
  // The bar must stay the first member: members are initialised in declaration order, and the
  // items below take its address. The items hang in its object tree and are deleted with it, so
  // there is no destructor here.
  QMenuBar bar;
  MenuItem* first = new MenuItem("first", "first", &bar);
  MenuItem* a = new MenuItem("a", "a", first);
  MenuItem* b = new MenuItem("b", "b", first);
  MenuItem* c = new MenuItem("c", "c", first);
  MenuItem* d = new MenuItem("d", "d", first);
  MenuItem* e = new MenuItem("e", "e", first);
  MenuItem* second = new MenuItem("second", "second", &bar);
  MenuItem* x = new MenuItem("x", "x", second);
  MenuItem* plain = new MenuItem("plain", "plain", second);  // never given a check state

  // Nothing is checked after this. a and b share index 1 under one parent, c has index 2 beside
  // them, and x has index 1 under the other parent, so index and parent can be tested apart.
  RuleMenu() {
    a->setRadioItem(true, 1);
    b->setRadioItem(true, 1);
    c->setRadioItem(true, 2);
    d->setChecked(false);
    e->setChecked(false);
    x->setRadioItem(true, 1);
  }

  // This order is also the order of the names in checked(), so expected lists must follow it: a
  // before d, even when d was checked first.
  QList<MenuItem*> items() const { return {a, b, c, d, e, x, plain}; }

  // findChild searches the whole tree below the bar and returns null for an unknown name. The
  // template type matters, because an item's QAction carries the same name.
  MenuItem* item(const QString& name) const { return bar.findChild<MenuItem*>(name); }

  // The names of the checked items; fails when an action disagrees with its item.
  QStringList checked() const {
    QStringList names;
    for (MenuItem* i : items()) {
      if (i->isChecked()) {
        names << i->objectName();
      }
      // No expected list holds such an entry, so a mismatch fails the comparison and names the
      // culprit: if a is checked but its action is not, the result is "a", "action a out of step".
      if (i->action()->isChecked() != i->isChecked()) {
        names << QStringLiteral("action %1 out of step").arg(i->objectName());
      }
    }
    return names;
  }
};

// The game's settings menu in a window.
struct GameMenu {
  QMainWindow window;
  MenuItem* settings = new MenuItem("MenuItem2", "Настройки", window.menuBar());
  MenuItem* firstMover = new MenuItem("MenuItem21", "первым ходит", settings);
  MenuItem* player1 = new MenuItem("MenuItem211", "Игрок 1", firstMover);
  MenuItem* player2 = new MenuItem("MenuItem212", "Игрок 2", firstMover);
  MenuItem* opponent = new MenuItem("MenuItem22", "соперник", settings);
  MenuItem* friendItem = new MenuItem("MenuItem221", "друг", opponent);
  MenuItem* computer = new MenuItem("MenuItem222", "вельмотрон", opponent);
  MenuItem* pukhtik = new MenuItem("MenuItem2221", "Пухтик", computer);
  MenuItem* tigresha = new MenuItem("MenuItem2222", "Тигрёша", computer);
  MenuItem* lyova = new MenuItem("MenuItem2223", "Лёва", computer);
  MenuItem* lyalya = new MenuItem("MenuItem2224", "Ляля", computer);
  QStringList clicks;

  // Start state: player1, friendItem and pukhtik are checked. The handlers connected here only log
  // names, so a mark that moves later was moved by the menu or by a test's own handler.
  GameMenu() {
    player1->setChecked(true);
    player2->setChecked(false);
    friendItem->setRadioItem(true, 2);
    computer->setRadioItem(true, 2);
    friendItem->setChecked(true);
    for (MenuItem* character : {pukhtik, tigresha, lyova, lyalya}) {
      character->setRadioItem(true, 1);
    }
    pukhtik->setChecked(true);
    // The items the game gives handlers; the other parents have none.
    for (MenuItem* item :
         {player1, player2, friendItem, computer, pukhtik, tigresha, lyova, lyalya}) {
      QObject::connect(item, &MenuItem::Click, &window,
                       [this, item] { clicks << item->objectName(); });
    }
    window.resize(400, 300);
    window.show();
  }

  // Keyboard tests call this before opening a menu. It waits up to 60000 ms for the window system
  // and returns false if the activation never comes.
  bool activate() {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 60000);
  }

  // Opens "Настройки" as the user does, with a click on the menu bar.
  void openSettings() {
    QMenuBar* bar = window.menuBar();
    // The rectangle is in the bar's own coordinates, which mouseClick expects. A menu opened by
    // mouse has no current row, so the first Key_Down lands on the first item and two of them
    // reach "соперник".
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settings->action()).center());
  }
};

// Moves the pointer from one place to another in steps, as a real pointer's
// motion events come: Qt 6.8's menus take a single jump after a key opened
// them for no motion of the pointer.
void pointAt(QWidget* widget, QPoint from, QPoint to) {
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    QTest::mouseMove(widget, from + (to - from) * step / kSteps);
  }
}

// Sends a key to the innermost open menu.
void key(Qt::Key k) {
  QWidget* popup = QApplication::activePopupWidget();
  // A failing QVERIFY returns from this helper only; the test is marked failed but its function
  // carries on with the next line.
  QVERIFY(popup != nullptr);
  QTest::keyClick(popup, k);
}

void closeMenus() {
  // Closing the innermost popup makes the one below it active, so the loop works outwards. With no
  // popup open it does nothing.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
  }
}

}  // namespace

class TestMenuItem : public QObject {
  Q_OBJECT
 private slots:
  // QTest calls this after each data row, not just once per test function.
  void cleanup() { closeMenus(); }

  void radioRule_data();
  void radioRule();
  void actionsAreFoundByName();
  void choosingChangesNoMark_data();
  void choosingChangesNoMark();
  void choosingThroughTheMenuChangesNoMark();
  void submenuOpeningRaisesClickEveryTime_data();
  void submenuOpeningRaisesClickEveryTime();
  void parentClickComesBeforeTheChoiceInItsSubmenu();
  void radioMarkOfAnItemWithSubmenuIsDrawn_data();
  void radioMarkOfAnItemWithSubmenuIsDrawn();
};

void TestMenuItem::radioRule_data() {
  QTest::addColumn<QStringList>("steps");  // item name, then + (check) or - (uncheck)
  QTest::addColumn<QStringList>("checked");

  QTest::newRow("one radio item") << QStringList{"a+"} << QStringList{"a"};
  QTest::newRow("radio item clears its group") << QStringList{"a+", "b+"} << QStringList{"b"};
  QTest::newRow("and back") << QStringList{"a+", "b+", "a+"} << QStringList{"a"};
  QTest::newRow("checked again stays") << QStringList{"a+", "a+"} << QStringList{"a"};
  // b was never checked, so unchecking it is a request with no change, and it must not clear a as
  // checking b would.
  QTest::newRow("unchecking touches nothing else") << QStringList{"a+", "b-"} << QStringList{"a"};
  QTest::newRow("unchecking the checked one leaves none")
      << QStringList{"a+", "a-"} << QStringList{};
  QTest::newRow("other group index kept") << QStringList{"a+", "c+", "b+"} << QStringList{"b", "c"};
  // x has the same index as a and b but another parent, so "b+" clears a and leaves x. A group is
  // the parent together with the index.
  QTest::newRow("same group under another parent kept")
      << QStringList{"a+", "x+", "b+"} << QStringList{"b", "x"};
  QTest::newRow("plain check items independent")
      << QStringList{"d+", "e+"} << QStringList{"d", "e"};
  QTest::newRow("plain item unchecked alone") << QStringList{"d+", "e+", "d-"} << QStringList{"e"};
  QTest::newRow("radio item leaves plain ones") << QStringList{"d+", "a+"} << QStringList{"a", "d"};
  QTest::newRow("plain item leaves radio ones") << QStringList{"a+", "d+"} << QStringList{"a", "d"};
}

void TestMenuItem::radioRule() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, checked);
  RuleMenu menu;
  for (const QString& step : steps) {
    // "b-" gives the name "b" and, having no plus at its end, setChecked(false). A misspelt name
    // in a row gives null and is reported with its step.
    MenuItem* item = menu.item(step.chopped(1));
    QVERIFY2(item != nullptr, qPrintable(step));
    item->setChecked(step.endsWith(u'+'));
  }
  QCOMPARE(menu.checked(), checked);
}

void TestMenuItem::actionsAreFoundByName() {
  GameMenu menu;
  // Item and action share one object name, and the type asked for decides which of the two is
  // found.
  QCOMPARE(menu.window.findChild<QAction*>("MenuItem2221"), menu.pukhtik->action());
  QCOMPARE(menu.window.findChild<QAction*>("MenuItem222"), menu.computer->action());
  QCOMPARE(menu.window.findChild<MenuItem*>("MenuItem222"), menu.computer);
  QCOMPARE(menu.computer->parentItem(), menu.opponent);
  QCOMPARE(menu.computer->action()->menu(), menu.computer->subMenu());
  QVERIFY(menu.pukhtik->subMenu() == nullptr);
}

void TestMenuItem::choosingChangesNoMark_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QStringList>("before");

  QTest::newRow("unchecked plain item") << "d" << QStringList{"a", "e"};
  QTest::newRow("checked plain item") << "d" << QStringList{"a", "d"};
  QTest::newRow("unchecked radio item") << "b" << QStringList{"a", "x"};
  QTest::newRow("checked radio item") << "a" << QStringList{"a", "c"};
  QTest::newRow("item without check state") << "plain" << QStringList{"b"};
}

void TestMenuItem::choosingChangesNoMark() {
  QFETCH(QString, chosen);
  QFETCH(QStringList, before);
  RuleMenu menu;
  for (const QString& name : before) {
    menu.item(name)->setChecked(true);
  }
  // Confirms the starting marks first, so that a later mismatch can only come from the choice. The
  // lists in the data rows must therefore not break the radio rule themselves.
  QCOMPARE(menu.checked(), before);

  QStringList seenByHandler;
  int clicks = 0;
  MenuItem* item = menu.item(chosen);
  // The marks are read inside the handler as well as afterwards: trigger() flips a checkable
  // QAction before it emits triggered, and a handler must not see that flip. The lambda refers to
  // locals, but the connection ends with item, which dies with menu.
  connect(item, &MenuItem::Click, this, [&] {
    ++clicks;
    seenByHandler = menu.checked();
  });
  item->action()->trigger();

  QCOMPARE(clicks, 1);
  QCOMPARE(seenByHandler, before);
  QCOMPARE(menu.checked(), before);
}

void TestMenuItem::choosingThroughTheMenuChangesNoMark() {
  GameMenu menu;
  QVERIFY(menu.activate());
  // Moves the radio mark from friendItem to computer beforehand, so the final checks show that
  // opening the submenu and choosing in it left the mark there.
  menu.computer->setChecked(true);
  menu.openSettings();
  // первым ходит → Игрок 2
  key(Qt::Key_Down);
  // Right opens the submenu with its first row current, so a single Down is enough to reach "Игрок
  // 2".
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  QCOMPARE(menu.clicks, QStringList{"MenuItem212"});
  QVERIFY(menu.player1->isChecked());
  QVERIFY(!menu.player2->isChecked());

  // соперник → вельмотрон → Тигрёша, with no handler that sets marks.
  menu.clicks.clear();
  menu.openSettings();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  // The extra parentheses keep the macro from splitting the list at its comma. The parent's name
  // comes first because opening its submenu raised its Click.
  QCOMPARE(menu.clicks, (QStringList{"MenuItem222", "MenuItem2222"}));
  QVERIFY(menu.pukhtik->isChecked());
  QVERIFY(!menu.tigresha->isChecked());
  QVERIFY(menu.computer->isChecked());
  QVERIFY(!menu.friendItem->isChecked());
}

void TestMenuItem::submenuOpeningRaisesClickEveryTime_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("right arrow") << "right";
  QTest::newRow("return key") << "return";
  QTest::newRow("pointing at the item") << "mouse";
}

void TestMenuItem::submenuOpeningRaisesClickEveryTime() {
  QFETCH(QString, how);
  GameMenu menu;
  QVERIFY(menu.activate());
  menu.openSettings();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Right);  // соперник opens, "друг" is current
  QMenu* opponentMenu = menu.opponent->subMenu();
  QTRY_VERIFY_WITH_TIMEOUT(opponentMenu->isVisible(), 60000);
  QMenu* characters = menu.computer->subMenu();
  const QPoint itemCentre = opponentMenu->actionGeometry(menu.computer->action()).center();
  const QPoint friendCentre = opponentMenu->actionGeometry(menu.friendItem->action()).center();

  QStringList expected;
  for (int opening = 1; opening <= 3; ++opening) {
    if (how == "mouse") {
      pointAt(opponentMenu, friendCentre, itemCentre);
    } else {
      if (opening == 1) {
        key(Qt::Key_Down);
      }
      key(how == "right" ? Qt::Key_Right : Qt::Key_Return);
    }
    expected << "MenuItem222";
    QTRY_VERIFY_WITH_TIMEOUT(characters->isVisible(), 60000);
    QCOMPARE(menu.clicks, expected);

    // Close the submenu again without choosing.
    if (how == "mouse") {
      pointAt(opponentMenu, itemCentre, friendCentre);
      QTRY_VERIFY_WITH_TIMEOUT(!characters->isVisible(), 60000);
    } else {
      key(Qt::Key_Left);
      QVERIFY(!characters->isVisible());
    }
    QCOMPARE(menu.clicks, expected);
  }
  // The marks stay as they were: the handler sets them, not the menu.
  QVERIFY(menu.friendItem->isChecked());
  QVERIFY(!menu.computer->isChecked());
}

void TestMenuItem::parentClickComesBeforeTheChoiceInItsSubmenu() {
  GameMenu menu;
  // The game's handlers: the opponent is switched on opening, the character
  // on the choice.
  connect(menu.computer, &MenuItem::Click, this, [&] { menu.computer->setChecked(true); });
  connect(menu.lyova, &MenuItem::Click, this, [&] { menu.lyova->setChecked(true); });
  QVERIFY(menu.activate());
  menu.openSettings();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  key(Qt::Key_Right);
  // Checked between opening and choosing: the opponent has to be switched while the menus are
  // still up, not when a character is picked.
  QVERIFY(menu.computer->isChecked());
  QVERIFY(!menu.friendItem->isChecked());
  // "Пухтик" is current after Right, so two Downs pass "Тигрёша" and stop at "Лёва", MenuItem2223.
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  QCOMPARE(menu.clicks, (QStringList{"MenuItem222", "MenuItem2223"}));
  QVERIFY(menu.lyova->isChecked());
  QVERIFY(!menu.pukhtik->isChecked());
  QVERIFY(menu.computer->isChecked());
  QVERIFY(QApplication::activePopupWidget() == nullptr);
}

namespace {

// A style that, as some do, draws no check or radio mark in the row of an
// item that owns a submenu.
class NoMarkBesideArrow : public QProxyStyle {
 public:
  // QProxyStyle takes ownership of the style it is given, so Fusion is deleted with this object.
  NoMarkBesideArrow() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        element == CE_MenuItem && item != nullptr &&
        item->menuItemType == QStyleOptionMenuItem::SubMenu) {
      // The option is const, so a copy is changed. Only the checked flag goes; the text, arrow and
      // highlight are still drawn by Fusion.
      QStyleOptionMenuItem withoutMark = *item;
      withoutMark.checked = false;
      QProxyStyle::drawControl(element, &withoutMark, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

std::unique_ptr<QStyle> makeStyle(const QString& name) {
  if (name == QLatin1String("no mark beside an arrow")) {
    return std::make_unique<NoMarkBesideArrow>();
  }
  // An unknown style name gives null, which the caller has to test.
  return std::unique_ptr<QStyle>(QStyleFactory::create(name));
}

QImage grabMenu(QMenu* menu) {
  // The menu may never have been shown, so it is given its proper size before it is painted into a
  // picture.
  menu->adjustSize();
  return menu->grab().toImage();
}

// A row of a menu's picture.
QImage rowOf(const QImage& picture, const QMenu* menu, QAction* action) {
  const QRect row = menu->actionGeometry(action);
  // Menu geometry is in logical pixels and the picture in device pixels. At a ratio of 2, a row at
  // (4, 24) of 200 by 22 is cut out at (8, 48) as 400 by 44.
  const qreal scale = picture.devicePixelRatio();
  return picture.copy(QRect(row.topLeft() * scale, row.size() * scale));
}

// The pixels that differ between two pictures of the same size.
QRect differing(const QImage& a, const QImage& b) {
  // Starts null and grows to the bounding rectangle: differences at (3, 4) and (10, 9) give x 3, y
  // 4, width 8, height 6. Equal pictures leave it null.
  QRect area;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        area |= QRect(x, y, 1, 1);
      }
    }
  }
  return area;
}

}  // namespace

void TestMenuItem::radioMarkOfAnItemWithSubmenuIsDrawn_data() {
  QTest::addColumn<QString>("style");
  QTest::addColumn<bool>("styleDrawsIt");  // the style marks a checked item with a submenu
  QTest::addColumn<bool>("dark");          // under a dark colour scheme
  // Qt's own styles, and on the Windows platform those Qt picks on Windows
  // 10 ("windowsvista") and 11 ("windows11", which follows Windows' dark
  // mode).
  const QStringList styles = QStringList{"Fusion", "Windows"} + vkn::testing::windowsStyles();
  for (const QString& style : styles) {
    for (const bool dark : {false, true}) {
      QTest::addRow("%s, %s", qPrintable(style), dark ? "dark" : "light") << style << true << dark;
    }
  }
  QTest::newRow("no mark beside an arrow") << "no mark beside an arrow" << false << false;
}

// "вельмотрон" owns the characters' submenu. Checked, it shows the radio
// mark "друг" shows when that is checked, in the same place and as plain to
// see: whoever draws it.
void TestMenuItem::radioMarkOfAnItemWithSubmenuIsDrawn() {
  QFETCH(QString, style);
  QFETCH(bool, styleDrawsIt);
  QFETCH(bool, dark);
  std::unique_ptr<QStyle> look = makeStyle(style);
  QVERIFY(look);
  const vkn::testing::DesktopLook desktop(look.release(), dark);

  GameMenu menu;
  QMenu* opponentMenu = menu.opponent->subMenu();
  menu.computer->setChecked(true);
  const QImage computerChecked = grabMenu(opponentMenu);
  menu.friendItem->setChecked(true);
  const QImage friendChecked = grabMenu(opponentMenu);
  if (const QByteArray dir = qgetenv("VKN_SCREENSHOT_DIR"); !dir.isEmpty()) {
    computerChecked.save(QString::fromLocal8Bit(dir) + "/opponent-menu-" + style +
                         (dark ? "-dark" : "") + ".png");
  }

  QAction* computer = menu.computer->action();
  QAction* friendAction = menu.friendItem->action();
  const QImage friendRow = rowOf(friendChecked, opponentMenu, friendAction);
  const QImage friendUnchecked = rowOf(computerChecked, opponentMenu, friendAction);
  const QRect friendMark = differing(friendRow, friendUnchecked);
  QVERIFY2(!friendMark.isEmpty(), "no mark drawn for a checked radio item");
  // Seen, not only drawn: light on a dark scheme, dark on a light one.
  int contrast = 0;
  for (int y = friendMark.top(); y <= friendMark.bottom(); ++y) {
    for (int x = friendMark.left(); x <= friendMark.right(); ++x) {
      contrast = std::max(
          contrast, std::abs(qGray(friendRow.pixel(x, y)) - qGray(friendUnchecked.pixel(x, y))));
    }
  }
  QVERIFY2(
      contrast >= 96,
      qPrintable(QStringLiteral("the mark stands out by %1 of 255 grey levels").arg(contrast)));
  QVERIFY2(
      rowOf(computerChecked, opponentMenu, computer).copy(friendMark) == friendRow.copy(friendMark),
      "the checked item that owns a submenu shows no radio mark where the others do");

  if (styleDrawsIt) {
    // Where the style draws the mark itself, the menu looks as Qt draws the
    // radio items of an exclusive action group: nothing is drawn twice.
    QMenu reference;
    QActionGroup group(&reference);
    QAction* referenceFriend = reference.addAction("друг");
    QAction* referenceComputer = reference.addAction("вельмотрон");
    QMenu referenceCharacters;
    for (const char* name : {"Пухтик", "Тигрёша", "Лёва", "Ляля"}) {
      referenceCharacters.addAction(name);
    }
    referenceComputer->setMenu(&referenceCharacters);
    for (QAction* action : {referenceFriend, referenceComputer}) {
      action->setCheckable(true);
      group.addAction(action);
    }
    referenceComputer->setChecked(true);
    // Row by row (the frame's corners may take what lies under a menu).
    const QImage referencePicture = grabMenu(&reference);
    QCOMPARE(rowOf(computerChecked, opponentMenu, friendAction),
             rowOf(referencePicture, &reference, referenceFriend));
    QCOMPARE(rowOf(computerChecked, opponentMenu, computer),
             rowOf(referencePicture, &reference, referenceComputer));
  }
}

// Supplies main() with a QApplication. The moc output is included after it because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMenuItem)
#include "tst_menuitem.moc"
