// What a screen reader is told of its own accord while a round is played:
// each announcement, in order, with the messages the player sees among them.
#include <QAccessible>
#include <QMenuBar>
#include <QTest>

#include "Accessibility.h"
#include "GameWindow.h"

using namespace vkn;
using namespace vkn::testing;

namespace {

QStringList told;     // the announcements' words, and "message: ..." as shown
QStringList focused;  // the names of what got the focus, as a screen reader hears of it

void listen(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  if (event->type() == QAccessible::ObjectShow && iface &&
      iface->role() == QAccessible::Notification) {
    told.append(iface->text(QAccessible::Name));
  }
}

// Every event that reaches the platform's bridge, after the game's own
// screening.
void reachPlatform(QAccessibleEvent* event) {
  if (event->type() != QAccessible::Focus) {
    return;
  }
  if (QAccessibleInterface* iface = event->accessibleInterface()) {
    focused.append(iface->text(QAccessible::Name));
  }
}

// Runs one step as the player would: "click 5" (a left click on cell 5),
// "name 1" (player 1's box left after editing), "menu 2223" (the menu item
// MenuItem2223 chosen).
void run(GameWindow& window, const QString& step) {
  const QStringList words = step.split(QLatin1Char(' '));
  const QString what = words.value(0);
  const QString which = words.value(1);
  if (what == QLatin1String("click")) {
    window.click(which.toInt());
  } else if (what == QLatin1String("name")) {
    which == QLatin1String("1") ? window.base->Player1EditingDone()
                                : window.base->Player2EditingDone();
  } else if (what == QLatin1String("menu")) {
    static const QHash<QString, void (TBase::*)()> commands = {
        {QStringLiteral("211"), &TBase::MenuItem211Click},
        {QStringLiteral("212"), &TBase::MenuItem212Click},
        {QStringLiteral("221"), &TBase::MenuItem221Click},
        {QStringLiteral("222"), &TBase::MenuItem222Click},
        {QStringLiteral("2223"), &TBase::MenuItem2223Click},
        {QStringLiteral("23"), &TBase::MenuItem23Click},
    };
    QVERIFY2(commands.contains(which), qPrintable(step));
    (window.base.get()->*commands.value(which))();
  } else {
    QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
  }
  // Each announcement goes out once the program is back in its event loop.
  QCoreApplication::sendPostedEvents();
}

const QStringList xWinsTopRow = {QStringLiteral("click 1"), QStringLiteral("click 4"),
                                 QStringLiteral("click 2"), QStringLiteral("click 5"),
                                 QStringLiteral("click 3")};
const QStringList toldOfXWinningTopRow = {
    QStringLiteral("X: клетка 1. ходит 0"),
    QStringLiteral("0: клетка 4. ходит X"),
    QStringLiteral("X: клетка 2. ходит 0"),
    QStringLiteral("0: клетка 5. ходит X"),
    QStringLiteral("X: клетка 3. три в ряд X: клетки 1, 2, 3. счёт 1:0"),
    QStringLiteral("message: Ура победил Игрок 1"),
    QStringLiteral("новый раунд. ходит X")};

}  // namespace

class TestTold : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QAccessible::installUpdateHandler(reachPlatform);
    accessibility::install();
    accessibility::setWatcher(listen);
  }
  void init() {
    told.clear();
    focused.clear();
  }

  void roundIsTold_data();
  void roundIsTold();
  void theMenuIsReadAsTheMenu();
  void nothingIsToldWithoutAScreenReader();
};

void TestTold::roundIsTold_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("friends: each move, and whose move it is then")
      << QStringList{QStringLiteral("click 5"), QStringLiteral("click 1")}
      << QStringList{QStringLiteral("X: клетка 5. ходит 0"),
                     QStringLiteral("0: клетка 1. ходит X")};
  QTest::newRow("a taken cell clicked")
      << QStringList{QStringLiteral("click 5"), QStringLiteral("click 1"),
                     QStringLiteral("click 5")}
      << QStringList{QStringLiteral("X: клетка 5. ходит 0"), QStringLiteral("0: клетка 1. ходит X"),
                     QStringLiteral("клетка 5 уже занята: X")};
  // Orca 43 clicks a reviewed cell up to three times.
  QTest::newRow("the cell just played clicked again")
      << QStringList{QStringLiteral("click 5"), QStringLiteral("click 5"),
                     QStringLiteral("click 5")}
      << QStringList{QStringLiteral("X: клетка 5. ходит 0")};
  QTest::newRow("a win: the line and the score before the message")
      << xWinsTopRow << toldOfXWinningTopRow;
  QTest::newRow("a draw: told with the last move, before the message")
      << QStringList{QStringLiteral("click 1"), QStringLiteral("click 2"),
                     QStringLiteral("click 3"), QStringLiteral("click 5"),
                     QStringLiteral("click 4"), QStringLiteral("click 6"),
                     QStringLiteral("click 8"), QStringLiteral("click 7"),
                     QStringLiteral("click 9")}
      << QStringList{
             QStringLiteral("X: клетка 1. ходит 0"),         QStringLiteral("0: клетка 2. ходит X"),
             QStringLiteral("X: клетка 3. ходит 0"),         QStringLiteral("0: клетка 5. ходит X"),
             QStringLiteral("X: клетка 4. ходит 0"),         QStringLiteral("0: клетка 6. ходит X"),
             QStringLiteral("X: клетка 8. ходит 0"),         QStringLiteral("0: клетка 7. ходит X"),
             QStringLiteral("X: клетка 9. ничья. счёт 0:0"), QStringLiteral("message: Ничья"),
             QStringLiteral("новый раунд. ходит X")};
  QTest::newRow("a name box left: the score reset told, once")
      << xWinsTopRow + QStringList{QStringLiteral("name 1"), QStringLiteral("name 1")}
      << toldOfXWinningTopRow + QStringList{QStringLiteral("счёт сброшен: 0:0")};
  QTest::newRow("the computer and a character chosen")
      << QStringList{QStringLiteral("menu 222"), QStringLiteral("menu 2223")}
      << QStringList{QStringLiteral("соперник: вельмотрон, Пухтик. новый раунд. ходит X"),
                     QStringLiteral("соперник: вельмотрон, Лёва. новый раунд. ходит X")};
  QTest::newRow("the friend chosen after a win: the score reset with it")
      << xWinsTopRow + QStringList{QStringLiteral("menu 221")}
      << toldOfXWinningTopRow +
             QStringList{QStringLiteral("соперник: друг. счёт сброшен: 0:0. новый раунд. ходит X")};
  QTest::newRow("who moves first")
      << QStringList{QStringLiteral("menu 212"), QStringLiteral("menu 211")}
      << QStringList{QStringLiteral("первым ходит Игрок 2"),
                     QStringLiteral("первым ходит Игрок 1")};
  QTest::newRow("the records cleared")
      << QStringList{QStringLiteral("menu 23")} << QStringList{QStringLiteral("рекорды сброшены")};
}

void TestTold::roundIsTold() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, expected);
  GameWindow window;
  QAccessible::setActive(true);  // a screen reader connects
  window.desktop.onMessage = [](const QString& text) {
    told.append(QStringLiteral("message: ") + text);
  };
  for (const QString& step : steps) {
    run(window, step);
  }
  QCOMPARE(told, expected);
}

// From F10 on the arrows read the menus: each menu's title as it opens, each
// item, the submenu's item again when Left leaves the submenu, the title
// again when Escape closes its menu; the window's focused control only once
// the menus have closed (Qt's own focus events for it between two menus are
// not passed on).
void TestTold::theMenuIsReadAsTheMenu() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    QSKIP("Qt tells menus only through a platform's bridge: run as tst_told_atspi");
  }
  GameWindow window;
  QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30000);  // the bridge is on the bus
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window.base.get(), 30000);
  QCoreApplication::processEvents();
  focused.clear();  // from F10 on (Qt 6.8 also tells the window's first focus)
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, 10000);
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left,
                      Qt::Key_Left, Qt::Key_Escape}) {
    QWidget* menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QTest::keyClick(menu, key);
  }
  QTest::keyClick(window.base->menuBar(), Qt::Key_Escape);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.edit("EditScore"), 10000);
  QCOMPARE(focused.join(QLatin1Char('|')),
           QStringLiteral("Программа|Настройки|первым ходит|соперник|друг|соперник|Программа|"
                          "Программа|счёт"));
}

// Without a screen reader nothing is told (an event costs time at start-up).
void TestTold::nothingIsToldWithoutAScreenReader() {
  QAccessible::setActive(false);
  GameWindow window;
  for (const QString& step : xWinsTopRow + QStringList{QStringLiteral("menu 221")}) {
    run(window, step);
  }
  QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('|'))));
}

QTEST_MAIN(TestTold)
#include "tst_told.moc"
